// SPDX-License-Identifier: GPL-3.0-or-later
// Audio files through libsndfile: reading and writing interleaved floats and
// what the files hold besides. Output formats by name: SoundFormats.h.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sndfile.h>

#include "tools/vsttool/SoundMetadata.h"

// Why a file could not be read or written; the message names the file.
class SoundFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SoundFile {
 public:
  // Opens for reading, "-" standard input; raises SoundFileError.
  static SoundFile OpenRead(const std::string& Path);
  // Creates Path for writing with the given format, "-" standard output;
  // messages call the file Name (a file written under a temporary name is
  // named by its final one). Raises SoundFileError.
  static SoundFile OpenWrite(const std::string& Path, const std::string& Name, int Format, int Channels, int SampleRate);

  SoundFile(SoundFile&& Other) noexcept;
  SoundFile& operator=(SoundFile&&) = delete;
  ~SoundFile();

  int Channels() const { return FInfo.channels; }
  int SampleRate() const { return FInfo.samplerate; }
  int Format() const { return FInfo.format; }
  // What the header says; of a stream it may be no more than a bound.
  int64_t Frames() const { return FInfo.frames; }
  // A pipe or terminal, read or written in one pass.
  bool IsStream() const { return FStream; }

  // The frames the file's header promises when the file holds fewer (it was
  // cut short); none otherwise.
  std::optional<int64_t> PromisedFrames() const;

  SoundMetadata Metadata() const { return ReadMetadata(FHandle); }
  // Before the first Write.
  void SetMetadata(const SoundMetadata& Metadata) { WriteMetadata(FHandle, Metadata); }

  // Up to Frames frames into Interleaved (resized to Channels x Frames); answers the frames read.
  int64_t Read(std::vector<float>& Interleaved, int64_t Frames);
  // Raises SoundFileError when the file takes fewer frames than given.
  void Write(const std::vector<float>& Interleaved, int64_t Frames);
  // Flushes and closes; raises SoundFileError when that fails.
  void Close();

 private:
  SoundFile(SNDFILE* Handle, const SF_INFO& Info, std::string Path, bool Stream)
      : FHandle(Handle), FInfo(Info), FPath(std::move(Path)), FStream(Stream) {}

  SNDFILE* FHandle;
  SF_INFO FInfo;
  std::string FPath;
  bool FStream;
};
