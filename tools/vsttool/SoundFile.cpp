// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/SoundFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/Qor_FileDescriptor.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/SoundFormats.h"

namespace {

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

struct OpenedFile {
  SNDFILE* Handle;
  // A pipe or terminal: no seeking, and a length the header may not know.
  bool Stream;
};

// By file descriptor, opened by the platform layer: libsndfile's sf_open
// would read a Windows path in the ANSI code page. "-" is standard input or
// output, left open when done. Reason tells why it failed.
OpenedFile OpenByName(const std::string& Path, TFileAccess Access, SF_INFO& Info, std::string& Reason) {
  const bool Standard = Path == kStandardStream;
  const int Descriptor = Standard ? StandardStreamDescriptor(Access) : OpenFileDescriptor(Path, Access);
  if (Descriptor < 0) {
    Reason = std::strerror(errno);
    return {nullptr, false};
  }
  const bool Stream = !IsSeekable(Descriptor);
  SNDFILE* Handle =
      sf_open_fd(Descriptor, Access == TFileAccess::Read ? SFM_READ : SFM_WRITE, &Info, Standard ? SF_FALSE : SF_TRUE);
  if (!Handle) {
    Reason = sf_strerror(nullptr);
    // Most formats write their length into the header when done, which a pipe cannot take back.
    // Appended piece by piece: one concatenation trips a false g++ 12 warning.
    if (Stream && Access == TFileAccess::Write) {
      Reason += ' ';
      Reason += MajorFormatName(Info.format & SF_FORMAT_TYPEMASK);
      Reason += " cannot go to a pipe; --format au can";
    }
  }
  return {Handle, Stream};
}

}  // namespace

SoundFile SoundFile::OpenRead(const std::string& Path) {
  SF_INFO Info{};
  std::string Reason;
  const OpenedFile Opened = OpenByName(Path, TFileAccess::Read, Info, Reason);
  const std::string Name = InputName(Path);
  if (!Opened.Handle) throw SoundFileError("cannot read " + Name + ": " + Reason);
  return SoundFile(Opened.Handle, Info, Name, Opened.Stream);
}

SoundFile SoundFile::OpenWrite(const std::string& Path, const std::string& Name, int Format, int Channels,
                               int SampleRate) {
  SF_INFO Info{};
  Info.format = Format;
  Info.channels = Channels;
  Info.samplerate = SampleRate;
  std::string Reason;
  const OpenedFile Opened = OpenByName(Path, TFileAccess::Write, Info, Reason);
  if (!Opened.Handle) throw SoundFileError("cannot write " + Name + ": " + Reason);
  // Integer encodings saturate at full scale instead of wrapping round.
  sf_command(Opened.Handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return SoundFile(Opened.Handle, Info, Name, Opened.Stream);
}

SoundFile::SoundFile(SoundFile&& Other) noexcept
    : FHandle(std::exchange(Other.FHandle, nullptr)),
      FInfo(Other.FInfo),
      FPath(std::move(Other.FPath)),
      FStream(Other.FStream) {}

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
