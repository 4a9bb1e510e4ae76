// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool as a separate program: a scratch folder per test, audio files in
// and out through libsndfile.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <sndfile.h>

#include "platform/Qor_FilePath.h"
#include "platform/Qor_Process.h"
#include "tests/support/PluginPaths.h"

inline constexpr const char* kVstTool = QOR_VSTTOOL;

// Interleaved samples.
struct TAudio {
  int Channels;
  int SampleRate;
  std::vector<float> Samples;
  int Format = 0;

  int Frames() const { return static_cast<int>(Samples.size()) / Channels; }
  double At(int Frame, int Channel) const { return Samples[static_cast<std::size_t>(Frame * Channels + Channel)]; }
};

void WriteAudio(const std::string& Path, const TAudio& Audio, int Format);
TAudio ReadAudio(const std::string& Path);
std::set<std::string> FilesIn(const std::filesystem::path& Directory);
std::string FileText(const std::string& Path);
// Whether this libsndfile has the major format built in (the Windows build
// has no external codecs, so no FLAC or Ogg).
bool MajorFormatBuiltIn(int Major);

class TToolFixture : public testing::Test {
 protected:
  TToolFixture();
  ~TToolFixture() override;

  const std::filesystem::path& Directory() const { return FDirectory; }
  // A file in the scratch folder, as UTF-8 like every path vsttool takes.
  std::string Path(const std::string& Name) const { return Utf8FromPath(FDirectory / PathFromUtf8(Name)); }
  // Runs vsttool with the arguments.
  TProcessResult Tool(const std::vector<std::string>& Arguments) const;

 private:
  std::filesystem::path FDirectory;
};

// A command line vsttool refuses: its exit code and a part of what it says.
struct TToolFailure {
  const char* Name;
  std::vector<std::string> Arguments;  // "@name" is a file in the scratch folder
  int ExitCode;
  const char* Message;
};

void PrintTo(const TToolFailure& Case, std::ostream* Out);

class TToolFailureFixture : public TToolFixture, public testing::WithParamInterface<TToolFailure> {
 protected:
  // Runs the leading arguments followed by the case's and expects its exit code and message.
  void ExpectRefusal(std::vector<std::string> Arguments) const;
};
