// SPDX-License-Identifier: GPL-3.0-or-later
// Audio files through libsndfile: reading and writing interleaved floats, and
// output formats by name.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <sndfile.h>

// Why a file could not be read or written; the message names the file.
class SoundFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SoundFile {
 public:
  // Opens for reading; raises SoundFileError.
  static SoundFile OpenRead(const std::string& Path);
  // Creates Path for writing with the given format; messages call the file
  // Name (a file written under a temporary name is named by its final one).
  // Raises SoundFileError.
  static SoundFile OpenWrite(const std::string& Path, const std::string& Name, int Format, int Channels, int SampleRate);

  SoundFile(SoundFile&& Other) noexcept;
  SoundFile& operator=(SoundFile&&) = delete;
  ~SoundFile();

  int Channels() const { return FInfo.channels; }
  int SampleRate() const { return FInfo.samplerate; }
  int Format() const { return FInfo.format; }
  int64_t Frames() const { return FInfo.frames; }

  // Up to Frames frames into Interleaved (resized to Channels x Frames); answers the frames read.
  int64_t Read(std::vector<float>& Interleaved, int64_t Frames);
  // Raises SoundFileError when the file takes fewer frames than given.
  void Write(const std::vector<float>& Interleaved, int64_t Frames);
  // Flushes and closes; raises SoundFileError when that fails.
  void Close();

 private:
  SoundFile(SNDFILE* Handle, const SF_INFO& Info, std::string Path) : FHandle(Handle), FInfo(Info), FPath(std::move(Path)) {}

  SNDFILE* FHandle;
  SF_INFO FInfo;
  std::string FPath;
};

// The format for an output: the input's own, or the named major format (the
// libsndfile name, e.g. "wav", "flac", "aiff", "ogg") with the named sample
// encoding ("pcm16", "pcm24", "pcm32", "float", "double", "vorbis"), each
// kept from the input when not named. Raises std::invalid_argument for an
// unknown name or a combination libsndfile cannot write.
bool IsFloatingPoint(int Format);

int OutputFormat(int InputFormat, int Channels, int SampleRate, const std::string& MajorName,
                 const std::string& EncodingName);
