// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/SoundFile.h"

#include <array>
#include <utility>

namespace {

struct FormatName {
  const char* Name;
  int Format;
};

constexpr std::array kMajorFormats = {
    FormatName{"wav", SF_FORMAT_WAV},   FormatName{"aiff", SF_FORMAT_AIFF}, FormatName{"flac", SF_FORMAT_FLAC},
    FormatName{"ogg", SF_FORMAT_OGG},   FormatName{"caf", SF_FORMAT_CAF},   FormatName{"w64", SF_FORMAT_W64},
    FormatName{"au", SF_FORMAT_AU},     FormatName{"rf64", SF_FORMAT_RF64},
};

constexpr std::array kEncodings = {
    FormatName{"pcm16", SF_FORMAT_PCM_16}, FormatName{"pcm24", SF_FORMAT_PCM_24},
    FormatName{"pcm32", SF_FORMAT_PCM_32}, FormatName{"float", SF_FORMAT_FLOAT},
    FormatName{"double", SF_FORMAT_DOUBLE}, FormatName{"vorbis", SF_FORMAT_VORBIS},
};

int LookUp(const auto& Table, const std::string& Name, const char* What) {
  for (const FormatName& Entry : Table)
    if (Name == Entry.Name) return Entry.Format;
  std::string Known;
  for (const FormatName& Entry : Table) Known += std::string(Known.empty() ? "" : ", ") + Entry.Name;
  throw std::invalid_argument("unknown " + std::string(What) + " '" + Name + "' (known: " + Known + ")");
}

// What a major format writes when the input's encoding does not suit it.
int DefaultEncoding(int Major) {
  switch (Major) {
    case SF_FORMAT_FLAC: return SF_FORMAT_PCM_24;
    case SF_FORMAT_OGG: return SF_FORMAT_VORBIS;
    default: return SF_FORMAT_FLOAT;
  }
}

}  // namespace

SoundFile SoundFile::OpenRead(const std::string& Path) {
  SF_INFO Info{};
  SNDFILE* Handle = sf_open(Path.c_str(), SFM_READ, &Info);
  if (!Handle) throw SoundFileError("cannot read " + Path + ": " + sf_strerror(nullptr));
  return SoundFile(Handle, Info, Path);
}

SoundFile SoundFile::OpenWrite(const std::string& Path, const std::string& Name, int Format, int Channels,
                               int SampleRate) {
  SF_INFO Info{};
  Info.format = Format;
  Info.channels = Channels;
  Info.samplerate = SampleRate;
  SNDFILE* Handle = sf_open(Path.c_str(), SFM_WRITE, &Info);
  if (!Handle) throw SoundFileError("cannot write " + Name + ": " + sf_strerror(nullptr));
  // Integer encodings saturate at full scale instead of wrapping round.
  sf_command(Handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return SoundFile(Handle, Info, Name);
}

SoundFile::SoundFile(SoundFile&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, nullptr)), FInfo(Other.FInfo), FPath(std::move(Other.FPath)) {}

SoundFile::~SoundFile() {
  if (FHandle) sf_close(FHandle);
}

int64_t SoundFile::Read(std::vector<float>& Interleaved, int64_t Frames) {
  Interleaved.resize(static_cast<std::size_t>(Frames * FInfo.channels));
  return sf_readf_float(FHandle, Interleaved.data(), Frames);
}

void SoundFile::Write(const std::vector<float>& Interleaved, int64_t Frames) {
  if (sf_writef_float(FHandle, Interleaved.data(), Frames) != Frames)
    throw SoundFileError("cannot write " + FPath + ": " + sf_strerror(FHandle));
}

void SoundFile::Close() {
  SNDFILE* Handle = std::exchange(FHandle, nullptr);
  if (Handle && sf_close(Handle) != 0) throw SoundFileError("cannot finish " + FPath);
}

bool IsFloatingPoint(int Format) {
  const int Encoding = Format & SF_FORMAT_SUBMASK;
  return Encoding == SF_FORMAT_FLOAT || Encoding == SF_FORMAT_DOUBLE;
}

int OutputFormat(int InputFormat, int Channels, int SampleRate, const std::string& MajorName,
                 const std::string& EncodingName) {
  const int Major = MajorName.empty() ? (InputFormat & SF_FORMAT_TYPEMASK) : LookUp(kMajorFormats, MajorName, "format");
  int Encoding = EncodingName.empty() ? (InputFormat & SF_FORMAT_SUBMASK) : LookUp(kEncodings, EncodingName, "encoding");
  SF_INFO Info{};
  Info.channels = Channels;
  Info.samplerate = SampleRate;
  Info.format = Major | Encoding;
  if (!sf_format_check(&Info) && EncodingName.empty()) {
    Encoding = DefaultEncoding(Major);
    Info.format = Major | Encoding;
  }
  if (!sf_format_check(&Info))
    throw std::invalid_argument("libsndfile cannot write that format with " + std::to_string(Channels) +
                                " channels at " + std::to_string(SampleRate) + " Hz");
  return Info.format;
}
