// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/SoundFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <utility>

#include "platform/Qor_FileDescriptor.h"
#include "platform/Qor_FilePath.h"

namespace {

// Turns format names, file extensions and an input's format into a libsndfile format code, and
// wraps an open libsndfile handle for reading or writing floats. An output's format is settled in
// two steps: OutputMajorFormat picks the container, then OutputFormat adds an encoding and has
// libsndfile check the combination. The result goes to OpenWrite, which like OpenRead gets its
// handle through OpenByName. A SoundFile owns that handle until Close or the destructor gives it
// up. The name tables serve both the lookup of options and the naming of formats in messages.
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

// The match is exact, so "WAV" is unknown here although an extension in capitals is accepted. On
// failure the message lists the table's names.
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

// Extensions people use that libsndfile's own list names differently.
constexpr std::array kExtensionAliases = {
    FormatName{"aif", SF_FORMAT_AIFF}, FormatName{"ogg", SF_FORMAT_OGG},
};

std::string Lowered(std::string Text) {
  // tolower is undefined for negative values, which a plain char can hold for bytes beyond ASCII,
  // hence the cast to unsigned char.
  for (char& Character : Text) Character = static_cast<char>(std::tolower(static_cast<unsigned char>(Character)));
  return Text;
}

std::optional<int> FormatOfExtension(const std::string& Path) {
  const std::string Extension = Lowered(Utf8FromPath(PathFromUtf8(Path).extension()));
  // Covers a path without an extension as well as one ending in a bare dot.
  if (Extension.size() < 2) return std::nullopt;
  const std::string Name = Extension.substr(1);
  using Names = std::span<const FormatName>;
  // The tables here come before libsndfile's list, so "take.FLAC" is recognised as FLAC even where
  // the library was built without it. The mismatch check in OutputMajorFormat relies on that.
  for (const Names Table : {Names(kMajorFormats), Names(kExtensionAliases)})
    for (const FormatName& Entry : Table)
      if (Name == Entry.Name) return Entry.Format;
  for (const SF_FORMAT_INFO& Info : BuiltInMajorFormats())
    if (Info.extension && Name == Info.extension) return Info.format;
  return std::nullopt;
}

std::string MajorFormatName(int Major) {
  SF_FORMAT_INFO Info{};
  Info.format = Major;
  // libsndfile answers 0 on success and fills in the name.
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &Info, sizeof(Info)) == 0 && Info.name) return Info.name;
  // A format this libsndfile was built without (no external codecs, as on Windows) still has its name.
  for (const FormatName& Entry : kMajorFormats)
    if (Entry.Format == Major) {
      std::string Name = Entry.Name;
      for (char& Character : Name) Character = static_cast<char>(std::toupper(static_cast<unsigned char>(Character)));
      return Name;
    }
  return "unknown";
}

// Bytes a frame takes in the uncompressed encodings, 0 in others.
int64_t BytesPerSample(int Format) {
  // The size is for one channel's sample; PromisedFrames multiplies it by the channels. Compressed
  // encodings have no fixed size, and their 0 makes that method skip its search.
  switch (Format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
  }
}

// By file descriptor, opened by the platform layer: libsndfile's sf_open
// would read a Windows path in the ANSI code page. Reason tells why it failed.
SNDFILE* OpenByName(const std::string& Path, TFileAccess Access, SF_INFO& Info, std::string& Reason) {
  const int Descriptor = OpenFileDescriptor(Path, Access);
  if (Descriptor < 0) {
    // errno must be read before another call can change it.
    Reason = std::strerror(errno);
    return nullptr;
  }
  // SF_TRUE hands the descriptor to libsndfile, so sf_close closes it too and nothing else here
  // may.
  SNDFILE* Handle = sf_open_fd(Descriptor, Access == TFileAccess::Read ? SFM_READ : SFM_WRITE, &Info, SF_TRUE);
  // A failed open leaves no handle to ask, so the reason comes from libsndfile's shared error
  // state and is fetched at once.
  if (!Handle) Reason = sf_strerror(nullptr);
  return Handle;
}

}  // namespace

std::vector<SF_FORMAT_INFO> BuiltInMajorFormats() {
  int Count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &Count, sizeof(Count));
  std::vector<SF_FORMAT_INFO> Formats(static_cast<std::size_t>(std::max(Count, 0)));
  for (int Index = 0; Index < Count; ++Index) {
    // The format field carries the index into the call, and libsndfile overwrites it with the
    // format's code.
    Formats[static_cast<std::size_t>(Index)].format = Index;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &Formats[static_cast<std::size_t>(Index)], sizeof(SF_FORMAT_INFO));
  }
  return Formats;
}

SoundFile SoundFile::OpenRead(const std::string& Path) {
  // libsndfile expects the format to be zero when it opens a file for reading, and fills the rest
  // from the header.
  SF_INFO Info{};
  std::string Reason;
  SNDFILE* Handle = OpenByName(Path, TFileAccess::Read, Info, Reason);
  if (!Handle) throw SoundFileError("cannot read " + Path + ": " + Reason);
  return SoundFile(Handle, Info, Path);
}

SoundFile SoundFile::OpenWrite(const std::string& Path, const std::string& Name, int Format, int Channels,
                               int SampleRate) {
  SF_INFO Info{};
  Info.format = Format;
  Info.channels = Channels;
  Info.samplerate = SampleRate;
  std::string Reason;
  SNDFILE* Handle = OpenByName(Path, TFileAccess::Write, Info, Reason);
  if (!Handle) throw SoundFileError("cannot write " + Name + ": " + Reason);
  // Integer encodings saturate at full scale instead of wrapping round.
  sf_command(Handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Keeps Name rather than Path, so errors from Write and Close also speak of the final file.
  return SoundFile(Handle, Info, Name);
}

// The moved-from object is left with a null handle, so its destructor does not close the file a
// second time.
SoundFile::SoundFile(SoundFile&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, nullptr)), FInfo(Other.FInfo), FPath(std::move(Other.FPath)) {}

SoundFile::~SoundFile() {
  // A failure to close goes unreported here, as a destructor must not throw; a writer that needs
  // to know calls Close first.
  if (FHandle) sf_close(FHandle);
}

// libsndfile reads a file cut short as far as it goes and notes in its log
// what the header said: "data : 192000 (should be 99956)".
std::optional<int64_t> SoundFile::PromisedFrames() const {
  constexpr std::size_t kLogSize = 16384;
  std::string Log(kLogSize, '\0');
  sf_command(FHandle, SFC_GET_LOG_INFO, Log.data(), static_cast<int>(Log.size()));
  // For 16-bit stereo a frame takes 2 * 2 = 4 bytes, so a declared 192000 bytes promise 48000
  // frames while 99956 bytes hold 24989.
  const int64_t FrameBytes = BytesPerSample(FInfo.format) * FInfo.channels;
  std::istringstream Lines(Log);
  for (std::string Line; FrameBytes > 0 && std::getline(Lines, Line);) {
    long long Declared = 0, Held = 0;
    char Chunk[8] = {};
    // Log lines of another shape fail to fill all three fields and are passed over. The width of 7
    // leaves room for the terminator in Chunk.
    if (std::sscanf(Line.c_str(), "%7s : %lld (should be %lld)", Chunk, &Declared, &Held) != 3) continue;
    // "data" is the audio chunk of WAV files and "SSND" that of AIFF. A header that declares less
    // than the file holds is no sign of a cut.
    if ((std::string(Chunk) == "data" || std::string(Chunk) == "SSND") && Declared > Held) return Declared / FrameBytes;
  }
  return std::nullopt;
}

int64_t SoundFile::Read(std::vector<float>& Interleaved, int64_t Frames) {
  // After a short read the rest of the buffer may still hold samples from the call before, so
  // callers must go by the returned count.
  Interleaved.resize(static_cast<std::size_t>(Frames * FInfo.channels));
  return sf_readf_float(FHandle, Interleaved.data(), Frames);
}

void SoundFile::Write(const std::vector<float>& Interleaved, int64_t Frames) {
  if (sf_writef_float(FHandle, Interleaved.data(), Frames) != Frames)
    throw SoundFileError("cannot write " + FPath + ": " + sf_strerror(FHandle));
}

void SoundFile::Close() {
  // The handle is given up before closing, so neither a second Close nor the destructor touches it
  // again, even when this throws.
  SNDFILE* Handle = std::exchange(FHandle, nullptr);
  if (Handle && sf_close(Handle) != 0) throw SoundFileError("cannot finish " + FPath);
}

bool IsFloatingPoint(int Format) {
  // The mask strips the container and byte order and leaves the sample encoding.
  const int Encoding = Format & SF_FORMAT_SUBMASK;
  return Encoding == SF_FORMAT_FLOAT || Encoding == SF_FORMAT_DOUBLE;
}

int OutputMajorFormat(const std::string& Path, int InputFormat, const std::string& MajorName, std::ostream& Notes) {
  const std::optional<int> FromExtension = FormatOfExtension(Path);
  if (!MajorName.empty()) {
    const int Named = LookUp(kMajorFormats, MajorName, "format");
    // An unknown or absent extension passes, as it contradicts nothing: "out.flac" with wav is
    // refused, "out.tmp" with wav is not.
    if (FromExtension && *FromExtension != Named)
      throw std::invalid_argument(Path + " is named as " + MajorFormatName(*FromExtension) + " but --format says " +
                                  MajorName + ": give a matching extension or format");
    return Named;
  }
  if (FromExtension) return *FromExtension;
  const int Major = InputFormat & SF_FORMAT_TYPEMASK;
  Notes << "vsttool render: note: " << Path << " has no extension libsndfile knows; writing the input's format, "
        << MajorFormatName(Major) << " (--format chooses another)\n";
  return Major;
}

int OutputFormat(int InputFormat, int Major, int Channels, int SampleRate, const std::string& EncodingName) {
  int Encoding = EncodingName.empty() ? (InputFormat & SF_FORMAT_SUBMASK) : LookUp(kEncodings, EncodingName, "encoding");
  SF_INFO Info{};
  Info.channels = Channels;
  Info.samplerate = SampleRate;
  Info.format = Major | Encoding;
  // The fallback applies just when no encoding was named. A float WAV going to FLAC becomes 24-bit
  // PCM, whereas asking for float FLAC fails below.
  if (!sf_format_check(&Info) && EncodingName.empty()) {
    Encoding = DefaultEncoding(Major);
    Info.format = Major | Encoding;
  }
  // Checked again because the container may refuse the channel count or sample rate whatever the
  // encoding.
  if (!sf_format_check(&Info))
    throw std::invalid_argument("libsndfile cannot write that format with " + std::to_string(Channels) +
                                (Channels == 1 ? " channel" : " channels") + " at " + std::to_string(SampleRate) + " Hz");
  return Info.format;
}
