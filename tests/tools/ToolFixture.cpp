// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/tools/ToolFixture.h"

#include "platform/Qor_FileDescriptor.h"
#include "tools/vsttool/SoundFormats.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>

// Supports tests that run vsttool as a separate process. Each fixture object creates its own
// scratch folder and deletes it on destruction, and Tool runs the program and hands back its exit
// code and output. The audio helpers move whole files between disk and TAudio and throw when
// libsndfile cannot open one.
void WriteAudio(const std::string& Path, const TAudio& Audio, int Format) {
  SF_INFO Info{};
  Info.channels = Audio.Channels;
  Info.samplerate = Audio.SampleRate;
  Info.format = Format;
  SNDFILE* File = sf_open_fd(OpenFileDescriptor(Path, TFileAccess::Write), SFM_WRITE, &Info, SF_TRUE);
  if (!File) throw std::runtime_error("cannot write " + Path);
  sf_writef_float(File, Audio.Samples.data(), Audio.Frames());
  sf_close(File);
}

TAudio ReadAudio(const std::string& Path) {
  // libsndfile wants the format to be zero before it opens a file for reading, then fills in the
  // fields from the header.
  SF_INFO Info{};
  SNDFILE* File = sf_open_fd(OpenFileDescriptor(Path, TFileAccess::Read), SFM_READ, &Info, SF_TRUE);
  if (!File) throw std::runtime_error("cannot read " + Path);
  // A frame holds one sample per channel, so 1000 stereo frames need 2000 floats.
  TAudio Audio{Info.channels, Info.samplerate, std::vector<float>(static_cast<std::size_t>(Info.frames * Info.channels)),
               Info.format};
  sf_readf_float(File, Audio.Samples.data(), Info.frames);
  sf_close(File);
  return Audio;
}

std::set<std::string> FilesIn(const std::filesystem::path& Directory) {
  std::set<std::string> Names;
  for (const auto& Entry : std::filesystem::directory_iterator(Directory)) Names.insert(Utf8FromPath(Entry.path().filename()));
  return Names;
}

std::string FileText(const std::string& Path) {
  std::ostringstream Text;
  // A file that cannot be opened yields an empty string, the same as an empty file.
  Text << std::ifstream(PathFromUtf8(Path)).rdbuf();
  return Text.str();
}

bool MajorFormatBuiltIn(int Major) {
  return std::ranges::any_of(BuiltInMajorFormats(), [Major](const SF_FORMAT_INFO& Info) { return Info.format == Major; });
}

TToolFixture::TToolFixture() {
  // The random number keeps test processes that run side by side out of each other's folders.
  std::random_device Entropy;
  FDirectory = std::filesystem::temp_directory_path() / ("vsttool-test-" + std::to_string(Entropy()));
  std::filesystem::create_directories(FDirectory);
}

TToolFixture::~TToolFixture() {
  std::error_code Ignored;
  // The error_code overload reports a failed deletion without throwing, which in a destructor
  // would end the program.
  std::filesystem::remove_all(FDirectory, Ignored);
}

TProcessResult TToolFixture::Tool(const std::vector<std::string>& Arguments) const {
  std::vector<std::string> Command{kVstTool};
  Command.insert(Command.end(), Arguments.begin(), Arguments.end());
  TProcessResult Result = RunProcess(Command);
#if defined(_WIN32)
  // Under heavy load Wine now and then fails to start a program at all: no
  // exit code and not a word, which vsttool never ends with. Only that is
  // tried again, and said, so a failure of the tool's own still fails.
  constexpr int kStartAttempts = 3;
  // Attempt 1 is the run above, so the program is started at most three times.
  for (int Attempt = 1; Attempt < kStartAttempts && Result.ExitCode == -1 && Result.Output.empty(); ++Attempt) {
    std::cerr << "note: " << kVstTool << " did not start; starting it again\n";
    Result = RunProcess(Command);
  }
#endif
  return Result;
}

void PrintTo(const TToolFailure& Case, std::ostream* Out) { *Out << Case.Name; }

void TToolFailureFixture::ExpectRefusal(std::vector<std::string> Arguments) const {
  // "@r.csv" becomes that file's path in the scratch folder, while "--csv" passes unchanged; both
  // follow the caller's leading arguments.
  for (const std::string& Argument : GetParam().Arguments)
    Arguments.push_back(Argument.starts_with("@") ? Path(Argument.substr(1)) : Argument);
  const TProcessResult Result = Tool(Arguments);
  EXPECT_EQ(Result.ExitCode, GetParam().ExitCode) << Result.Output;
  EXPECT_NE(Result.Output.find(GetParam().Message), std::string::npos) << Result.Output;
}
