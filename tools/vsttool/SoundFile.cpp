// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/SoundFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/Qor_FileDescriptor.h"

namespace {

// Bytes a frame takes in the uncompressed encodings, 0 in others.
int64_t BytesPerSample(int Format) {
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
    Reason = std::strerror(errno);
    return nullptr;
  }
  SNDFILE* Handle = sf_open_fd(Descriptor, Access == TFileAccess::Read ? SFM_READ : SFM_WRITE, &Info, SF_TRUE);
  if (!Handle) Reason = sf_strerror(nullptr);
  return Handle;
}

}  // namespace

SoundFile SoundFile::OpenRead(const std::string& Path) {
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
  return SoundFile(Handle, Info, Name);
}

SoundFile::SoundFile(SoundFile&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, nullptr)), FInfo(Other.FInfo), FPath(std::move(Other.FPath)) {}

SoundFile::~SoundFile() {
  if (FHandle) sf_close(FHandle);
}

// libsndfile reads a file cut short as far as it goes and notes in its log
// what the header said: "data : 192000 (should be 99956)".
std::optional<int64_t> SoundFile::PromisedFrames() const {
  constexpr std::size_t kLogSize = 16384;
  std::string Log(kLogSize, '\0');
  sf_command(FHandle, SFC_GET_LOG_INFO, Log.data(), static_cast<int>(Log.size()));
  const int64_t FrameBytes = BytesPerSample(FInfo.format) * FInfo.channels;
  std::istringstream Lines(Log);
  for (std::string Line; FrameBytes > 0 && std::getline(Lines, Line);) {
    long long Declared = 0, Held = 0;
    char Chunk[8] = {};
    if (std::sscanf(Line.c_str(), "%7s : %lld (should be %lld)", Chunk, &Declared, &Held) != 3) continue;
    if ((std::string(Chunk) == "data" || std::string(Chunk) == "SSND") && Declared > Held) return Declared / FrameBytes;
  }
  return std::nullopt;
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
