// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool render, run as a separate program on the built plug-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

#include "platform/Qor_FileDescriptor.h"
#include "tests/support/CaseName.h"
#include "tools/vsttool/PendingFile.h"
#include "tests/support/SkipOnWindows.h"
#include "tests/tools/ToolFixture.h"

namespace {

// Renders generated audio through vsttool and checks the files, messages and exit codes that come
// of it. Sines make the result predictable: SineFile gives each channel its own frequency, and
// RotationError compares the output with the same sine turned by the expected angle, so a wrong
// angle, delay or channel shows as a large error. Many tests also list the fixture's directory at
// the end, where a forgotten temporary file would show. The parameterised suites run one test body
// over a table of cases. The last two tests use PendingFile directly, without the tool.
constexpr int kRate = 44100;
constexpr int kFrames = 20000;
// The delay in frames that both builds report; a render without compensation must come out exactly
// this much longer.
constexpr int kDelay = 1152;
// At 44100 frames a second one period takes exactly 100 frames, and 50 on the second channel,
// which has twice the frequency.
constexpr double kFrequency = 441.0;
constexpr double kAmplitude = 0.5;
// Away from the file's ends, where the filter has no signal on one side.
constexpr int kSettled = 3000;

// The frequency grows with the channel number, so swapped or mixed channels cannot pass for right
// ones. Frame 25 of channel 0 is a quarter period in and gives 0.5, as frame 0 does with a phase
// of 90 degrees.
double Sine(int Frame, int Channel, double PhaseDegrees = 0.0) {
  const double Frequency = kFrequency * (Channel + 1);
  return kAmplitude * std::sin(2.0 * std::numbers::pi * Frequency * Frame / kRate + PhaseDegrees * std::numbers::pi / 180.0);
}

// The samples are interleaved: frame 3 of channel 1 in a stereo file stands at index 3 * 2 + 1 =
// 7.
TAudio SineFile(int Channels) {
  TAudio Audio{Channels, kRate, std::vector<float>(static_cast<std::size_t>(kFrames * Channels))};
  for (int Frame = 0; Frame < kFrames; ++Frame)
    for (int Channel = 0; Channel < Channels; ++Channel)
      Audio.Samples[static_cast<std::size_t>(Frame * Channels + Channel)] = static_cast<float>(Sine(Frame, Channel));
  return Audio;
}

// Largest distance of a channel from the input's sine of that channel, turned by the angle.
double RotationError(const TAudio& Audio, int Channel, int SourceChannel, double PhaseDegrees, int Shift = 0) {
  double Largest = 0.0;
  // For 20000 frames this compares 3000 to 16999. A file of 6000 frames or fewer leaves nothing to
  // compare and gives 0, so callers need longer ones. With Shift 1152, output frame 5000 is held
  // against frame 3848 of the sine.
  for (int Frame = kSettled; Frame < Audio.Frames() - kSettled; ++Frame)
    Largest = std::max(Largest, std::abs(Audio.At(Frame, Channel) - Sine(Frame - Shift, SourceChannel, PhaseDegrees)));
  return Largest;
}

// Measured against an amplitude of 0.5, this allows a phase error of about 0.0002 radians, roughly
// a hundredth of a degree.
constexpr double kFloatTolerance = 1e-4;

class Render : public TToolFixture {};

TEST_F(Render, RotatesAStereoFileWithTheDelayCompensated) {
  // Float samples keep the rounding of an integer encoding out of the comparison.
  WriteAudio(Path("in.wav"), SineFile(2), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const TProcessResult Result = Tool({"render", kStereoPlugin, Path("in.wav"), Path("out.wav"), "--set-text", "Phase=90"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  const TAudio Output = ReadAudio(Path("out.wav"));
  EXPECT_EQ(Output.Channels, 2);
  // The length must stay the input's: the delay is taken off the front, and the frames still
  // inside the plug-in at the input's end are fetched to make up for it.
  EXPECT_EQ(Output.Frames(), kFrames);
  EXPECT_EQ(Output.SampleRate, kRate);
  for (int Channel = 0; Channel < 2; ++Channel) EXPECT_LT(RotationError(Output, Channel, Channel, 90.0), kFloatTolerance);
  // The exact set of names also proves that no temporary file stayed behind.
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "out.wav"}));
}

// Frames may cut the generated input short but should not exceed kFrames, since the test resizes
// the samples to it and would pad with silence. Block is text because it goes straight onto the
// command line.
struct TUncompensatedCase {
  const char* Name;
  const char* Plugin;
  int Channels;
  int Frames;
  const char* Block;
};

// GoogleTest finds this by the argument's type and prints the name instead of the struct's raw
// bytes.
void PrintTo(const TUncompensatedCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RenderWithoutCompensation : public TToolFixture, public testing::WithParamInterface<TUncompensatedCase> {};

// Without compensation the output is the compensated one behind the reported
// delay: nothing of the input's end may be cut off, on every routing.
TEST_P(RenderWithoutCompensation, IsTheCompensatedRenderDelayed) {
  const TUncompensatedCase& Case = GetParam();
  TAudio Input = SineFile(Case.Channels);
  Input.Samples.resize(static_cast<std::size_t>(Case.Frames * Case.Channels));
  WriteAudio(Path("in.wav"), Input, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  // The output's name is added after --block, so this also relies on the tool taking file names
  // behind an option.
  const std::vector<std::string> Common = {"render", Case.Plugin, Path("in.wav"), "--block", Case.Block};
  std::vector<std::string> Compensated = Common, Delayed = Common;
  Compensated.push_back(Path("compensated.wav"));
  Delayed.insert(Delayed.end(), {Path("delayed.wav"), "--no-delay-compensation"});
  ASSERT_EQ(Tool(Compensated).ExitCode, 0);
  const TProcessResult Result = Tool(Delayed);
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  const TAudio Aligned = ReadAudio(Path("compensated.wav")), Late = ReadAudio(Path("delayed.wav"));
  ASSERT_EQ(Late.Channels, Aligned.Channels);
  // 20000 frames become 21152, and the 100 of the short case become 1252. The assertion also keeps
  // the comparison below within Late's samples.
  ASSERT_EQ(Late.Frames(), Aligned.Frames() + kDelay);
  // Equality is exact, without a tolerance: compensation may move samples but not change them. The
  // stereo comparison starts at sample 1152 * 2 = 2304, and what comes before it is not looked at.
  EXPECT_TRUE(std::equal(Aligned.Samples.begin(), Aligned.Samples.end(), Late.Samples.begin() + kDelay * Late.Channels));
}

// The input of 100 frames ends before the delay has passed, so its whole result comes out of the
// plug-in afterwards. Neither block size divides the delayed length: 21152 frames are 211 blocks
// of 100 and 52 frames more, or 41 blocks of 512 and 160 more.
const TUncompensatedCase kUncompensated[] = {
    {"StereoFile", kStereoPlugin, 2, kFrames, "512"},
    {"ShorterThanTheDelay", kStereoPlugin, 2, 100, "512"},
    {"MonoFileIntoBothInputs", kStereoPlugin, 1, kFrames, "100"},
    {"StereoFileDualMono", kMonoPlugin, 2, kFrames, "100"},
};

INSTANTIATE_TEST_SUITE_P(Routings, RenderWithoutCompensation, testing::ValuesIn(kUncompensated), CaseName);

TEST_F(Render, WithoutCompensationKeepsTheReportedDelay) {
  WriteAudio(Path("in.wav"), SineFile(1), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const TProcessResult Result =
      Tool({"render", kMonoPlugin, Path("in.wav"), Path("out.wav"), "--no-delay-compensation", "--block", "100"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  // No parameter is set here, so the angle is the one the plug-in opens with, 45 degrees. The
  // shift makes up for the delay that the file still contains.
  EXPECT_LT(RotationError(ReadAudio(Path("out.wav")), 0, 0, 45.0, kDelay), kFloatTolerance);
}

// A mono file feeds both inputs of the stereo build, and the tool says so.
TEST_F(Render, AMonoFileFeedsEveryInput) {
  WriteAudio(Path("in.wav"), SineFile(1), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const TProcessResult Result = Tool({"render", kStereoPlugin, Path("in.wav"), Path("out.wav")});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  EXPECT_NE(Result.Output.find("in.wav has one channel; it is fed to both inputs\n"), std::string::npos) << Result.Output;
  const TAudio Output = ReadAudio(Path("out.wav"));
  ASSERT_EQ(Output.Channels, 2);
  // Both outputs are held against source channel 0, the single channel of the input.
  for (int Channel = 0; Channel < 2; ++Channel) EXPECT_LT(RotationError(Output, Channel, 0, 45.0), kFloatTolerance);
}

// A stereo file through the mono build runs each channel through its own instance.
TEST_F(Render, AStereoFileThroughAMonoPluginRunsDualMono) {
  WriteAudio(Path("in.wav"), SineFile(2), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const TProcessResult Result = Tool({"render", kMonoPlugin, Path("in.wav"), Path("out.wav"), "--set-text", "Phase=180"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  // Dual mono loses nothing of the input, and the tool is expected to stay silent about it.
  EXPECT_EQ(Result.Output.find("note:"), std::string::npos) << Result.Output;
  const TAudio Output = ReadAudio(Path("out.wav"));
  ASSERT_EQ(Output.Channels, 2);
  // The channels differ in frequency, so each can match its own sine just when the two instances
  // kept them apart.
  for (int Channel = 0; Channel < 2; ++Channel) EXPECT_LT(RotationError(Output, Channel, Channel, 180.0), kFloatTolerance);
}

// Paths are UTF-8 on every platform: a plug-in and files in a folder whose
// name no Windows ANSI code page holds (degree sign, pi, a CJK character).
TEST_F(Render, TakesPathsBeyondAscii) {
  const std::string Folder = Path("Phase \xC2\xB0 \xCF\x80 \xE6\xB8\xAC");
  // A narrow string given straight to std::filesystem would be read in the ANSI code page on
  // Windows, hence the conversion from UTF-8 at each such call.
  std::filesystem::create_directory(PathFromUtf8(Folder));
  // The copy keeps the extension of the platform's plug-in files, and its new name is itself
  // beyond ASCII.
  const std::string Plugin = Folder + "/Rotaphon \xC3\xA4" + Utf8FromPath(PathFromUtf8(kStereoPlugin).extension());
  std::filesystem::copy_file(PathFromUtf8(kStereoPlugin), PathFromUtf8(Plugin));
  const std::string In = Folder + "/in \xC3\x9F.wav";
  const std::string Out = Folder + "/out \xCF\x80.wav";
  WriteAudio(In, SineFile(2), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const TProcessResult Result = Tool({"render", Plugin, In, Out, "--set-text", "Phase=90"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  EXPECT_LT(RotationError(ReadAudio(Out), 0, 0, 90.0), kFloatTolerance);
}

TEST_F(Render, KeepsTheInputsFormatOrWritesTheOneAskedFor) {
  WriteAudio(Path("in.wav"), SineFile(2), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("same.wav")}).ExitCode, 0);
  EXPECT_EQ(ReadAudio(Path("same.wav")).Format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const TProcessResult Flac = Tool({"render", kStereoPlugin, Path("in.wav"), Path("out.flac"), "--format", "flac"});
  // Whether FLAC is there depends on how libsndfile was built, so both outcomes are tested: a FLAC
  // file, or a refusal that names the lack and leaves no output.
  if (MajorFormatBuiltIn(SF_FORMAT_FLAC)) {
    ASSERT_EQ(Flac.ExitCode, 0) << Flac.Output;
    // The mask leaves the container alone to compare; the encoding inside is not checked here.
    EXPECT_EQ(ReadAudio(Path("out.flac")).Format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
  } else {
    EXPECT_EQ(Flac.ExitCode, 1) << Flac.Output;
    EXPECT_NE(Flac.Output.find("this libsndfile was built without FLAC"), std::string::npos) << Flac.Output;
    EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "same.wav"}));
  }
  // Container and encoding are both changed from the input's, to show that the two options work
  // together.
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("out.aiff"), "--format", "aiff", "--encoding", "float"}).ExitCode, 0);
  EXPECT_EQ(ReadAudio(Path("out.aiff")).Format, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
}

// Which fields count depends on the build and the case: Title where the codecs are missing,
// otherwise Refusal where Format is 0 and Format where it is not.
struct TCodecCase {
  const char* Name;
  std::vector<std::string> Options;  // the output's name first
  int Format;  // as the output reads back; 0 where it is refused
  const char* Refusal;
  const char* Title;  // what a libsndfile without external codecs names
};

void PrintTo(const TCodecCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RenderCodec : public TToolFixture, public testing::WithParamInterface<TCodecCase> {};

// The formats of libsndfile's external codecs, by the extensions it lists
// for them; a build without them names the format it lacks.
TEST_P(RenderCodec, WritesTheFormatItsNameSaysOrNamesWhatIsWrong) {
  const TCodecCase& Case = GetParam();
  TAudio Input = SineFile(2);
  // The samples stay as they are, so the 441 Hz tone now reads as 480 Hz. That does no harm, as
  // this test compares no samples.
  Input.SampleRate = 48000;  // one Opus takes
  // Neither MP3 nor Ogg holds 24-bit PCM, so the tool has to choose an encoding itself, and
  // further down it must do so without a note.
  WriteAudio(Path("in.wav"), Input, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  std::vector<std::string> Arguments = {"render", kStereoPlugin, Path("in.wav"), Path(Case.Options.front())};
  Arguments.insert(Arguments.end(), Case.Options.begin() + 1, Case.Options.end());
  const TProcessResult Result = Tool(Arguments);
  // Support for Ogg is taken as the sign for the other codecs too. This check comes first because
  // a missing codec is expected to be reported before an encoding that does not fit, which is why
  // the refused cases have a Title as well.
  if (!MajorFormatBuiltIn(SF_FORMAT_OGG)) {
    EXPECT_EQ(Result.ExitCode, 1) << Result.Output;
    EXPECT_NE(Result.Output.find(std::string("this libsndfile was built without ") + Case.Title), std::string::npos)
        << Result.Output;
  } else if (Case.Format == 0) {
    // A request that contradicts itself is a usage error and gives 2; a codec missing from the
    // library gives 1.
    EXPECT_EQ(Result.ExitCode, 2) << Result.Output;
    EXPECT_NE(Result.Output.find(Case.Refusal), std::string::npos) << Result.Output;
  } else {
    ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
    EXPECT_EQ(Result.Output.find("note:"), std::string::npos) << Result.Output;
    EXPECT_EQ(ReadAudio(Path(Case.Options.front())).Format, Case.Format);
  }
  // Holds for both kinds of refusal: neither may leave an output, finished or not.
  if (Result.ExitCode != 0) {
    EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav"}));
  }
}

const TCodecCase kCodecCases[] = {
    {"Mp3", {"out.mp3"}, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "", "MPEG Layer III"},
    {"Opus", {"out.opus"}, SF_FORMAT_OGG | SF_FORMAT_OPUS, "", "Ogg Opus"},
    {"OggIsVorbis", {"out.ogg"}, SF_FORMAT_OGG | SF_FORMAT_VORBIS, "", "Ogg Vorbis"},
    {"Pcm24IntoOgg", {"out.ogg", "--encoding", "pcm24"}, 0,
     "--encoding pcm24 does not go into OGG (OGG Container format); it takes vorbis, opus", "Ogg Vorbis"},
    {"FloatIntoFlac", {"out.flac", "--encoding", "float"}, 0,
     "--encoding float does not go into FLAC (Free Lossless Audio Codec); it takes pcm16, pcm24", "FLAC"},
};

INSTANTIATE_TEST_SUITE_P(Formats, RenderCodec, testing::ValuesIn(kCodecCases), CaseName);

// Integer encodings saturate rather than wrap round, and say so.
TEST_F(Render, WarnsWhenAnIntegerEncodingClips) {
  TAudio Loud = SineFile(1);
  // The peak becomes 0.5 * 1.9 = 0.95, still below full scale, as is the settled part of the
  // rotated sine. What clips is the overshoot that the rotation makes near the ends, where the
  // sine starts and stops abruptly.
  for (float& Sample : Loud.Samples) Sample *= 1.9f;
  WriteAudio(Path("in.wav"), Loud, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const TProcessResult Result =
      Tool({"render", kMonoPlugin, Path("in.wav"), Path("out.wav"), "--set-text", "Phase=90", "--encoding", "pcm16"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  EXPECT_NE(Result.Output.find("clipped"), std::string::npos) << Result.Output;
  for (const float Sample : ReadAudio(Path("out.wav")).Samples) ASSERT_LE(std::abs(Sample), 1.0f);
}

TEST_F(Render, ChoosesTheFormatByTheOutputsExtension) {
  WriteAudio(Path("in.wav"), SineFile(2), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("out.au")}).ExitCode, 0);
  EXPECT_EQ(ReadAudio(Path("out.au")).Format, SF_FORMAT_AU | SF_FORMAT_PCM_16);
  // The extension must be recognised in capitals and in its short form.
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("out.AIF")}).ExitCode, 0);
  EXPECT_EQ(ReadAudio(Path("out.AIF")).Format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
  // An extension libsndfile does not know keeps the input's format, and says so.
  const TProcessResult Unknown = Tool({"render", kStereoPlugin, Path("in.wav"), Path("out.take1")});
  // An unknown extension is no error: the render goes ahead and the message tells which format was
  // taken.
  ASSERT_EQ(Unknown.ExitCode, 0) << Unknown.Output;
  EXPECT_NE(Unknown.Output.find("has no extension libsndfile knows; writing the input's format, WAV"),
            std::string::npos)
      << Unknown.Output;
  EXPECT_EQ(ReadAudio(Path("out.take1")).Format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
}

// What a session file says besides its samples: tags, a broadcast time
// reference (its place on a timeline), two cue points, an instrument with a loop.
constexpr uint32_t kTimeReference = 172800000;
constexpr int kCueCount = 2;

// The order matters: libsndfile puts the broadcast info, cues and instrument into the header, so
// they are set before the first samples are written.
void WriteSessionFile(const std::string& Path, const TAudio& Audio) {
  SF_INFO Info{0, Audio.SampleRate, Audio.Channels, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0, 0};
  // SF_TRUE hands the descriptor over to libsndfile, which closes it in sf_close.
  SNDFILE* File = sf_open_fd(OpenFileDescriptor(Path, TFileAccess::Write), SFM_WRITE, &Info, SF_TRUE);
  // A failed ASSERT leaves this function but not the test that called it.
  ASSERT_NE(File, nullptr);
  sf_set_string(File, SF_STR_TITLE, "Take 3");
  sf_set_string(File, SF_STR_ARTIST, "Kick In");
  SF_BROADCAST_INFO Broadcast{};
  // The value fits into the low 32 bits, so the high half stays 0.
  Broadcast.time_reference_low = kTimeReference;
  sf_command(File, SFC_SET_BROADCAST_INFO, &Broadcast, sizeof(Broadcast));
  SF_CUES Cues{};
  Cues.cue_count = kCueCount;
  // Cue 1 stands at frame 0 and cue 2 at frame 100; position and sample offset carry the same
  // number.
  for (int Index = 0; Index < kCueCount; ++Index) Cues.cue_points[Index] = {Index + 1, 100u * Index, 0, 0, 0, 100u * Index, ""};
  sf_command(File, SFC_SET_CUE, &Cues, sizeof(Cues));
  SF_INSTRUMENT Instrument{};
  Instrument.basenote = 36;
  Instrument.loop_count = 1;
  // One forward loop, from frame 10 to frame 900.
  Instrument.loops[0] = {SF_LOOP_FORWARD, 10, 900, 0};
  sf_command(File, SFC_SET_INSTRUMENT, &Instrument, sizeof(Instrument));
  sf_writef_float(File, Audio.Samples.data(), Audio.Frames());
  sf_close(File);
}

// The defaults mean "not in the file", so a test can compare a missing item with an empty text, 0
// or false.
struct TMetadataSeen {
  std::string Title, Artist;
  uint32_t TimeReference = 0;
  uint32_t Cues = 0;
  bool Instrument = false;
};

TMetadataSeen ReadMetadata(const std::string& Path) {
  SF_INFO Info{};
  SNDFILE* File = sf_open_fd(OpenFileDescriptor(Path, TFileAccess::Read), SFM_READ, &Info, SF_TRUE);
  // Throws because ASSERT works only in functions that return void; GoogleTest reports the
  // exception as a failure of the test.
  if (!File) throw std::runtime_error("cannot read " + Path);
  TMetadataSeen Seen;
  // sf_get_string returns null for a tag the file lacks, and the text then stays empty.
  for (auto [Type, Text] : {std::pair{SF_STR_TITLE, &Seen.Title}, std::pair{SF_STR_ARTIST, &Seen.Artist}})
    if (const char* String = sf_get_string(File, Type)) *Text = String;
  SF_BROADCAST_INFO Broadcast{};
  // The command returns SF_TRUE just when the file has such a chunk; otherwise the reference stays
  // 0.
  if (sf_command(File, SFC_GET_BROADCAST_INFO, &Broadcast, sizeof(Broadcast)) == SF_TRUE)
    Seen.TimeReference = Broadcast.time_reference_low;
  sf_command(File, SFC_GET_CUE_COUNT, &Seen.Cues, sizeof(Seen.Cues));
  SF_INSTRUMENT Instrument{};
  Seen.Instrument = sf_command(File, SFC_GET_INSTRUMENT, &Instrument, sizeof(Instrument)) == SF_TRUE;
  sf_close(File);
  return Seen;
}

// The three flags say what must survive in the output. What is false must be absent, not merely
// unchecked.
struct TMetadataCase {
  const char* Name;
  std::vector<std::string> Options;  // the output's name first
  bool Tags, Broadcast, CuesAndInstrument;
  // The note on what was left out; empty for none.
  const char* Note;
};

void PrintTo(const TMetadataCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RenderMetadata : public TToolFixture, public testing::WithParamInterface<TMetadataCase> {};

TEST_P(RenderMetadata, CarriesWhatTheOutputHoldsAndSaysWhatNot) {
  const TMetadataCase& Case = GetParam();
  // Only the FLAC case needs an external codec; the WAV and AU cases run with any build.
  if (Case.Options.front().ends_with(".flac") && !MajorFormatBuiltIn(SF_FORMAT_FLAC))
    GTEST_SKIP() << "this libsndfile has no FLAC (no external codecs)";
  WriteSessionFile(Path("in.wav"), SineFile(2));
  std::vector<std::string> Arguments = {"render", kStereoPlugin, Path("in.wav"), Path(Case.Options.front())};
  Arguments.insert(Arguments.end(), Case.Options.begin() + 1, Case.Options.end());
  const TProcessResult Result = Tool(Arguments);
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  const TMetadataSeen Seen = ReadMetadata(Path(Case.Options.front()));
  EXPECT_EQ(Seen.Title, Case.Tags ? "Take 3" : "");
  EXPECT_EQ(Seen.Artist, Case.Tags ? "Kick In" : "");
  EXPECT_EQ(Seen.TimeReference, Case.Broadcast ? kTimeReference : 0u);
  EXPECT_EQ(Seen.Cues, Case.CuesAndInstrument ? kCueCount : 0u);
  EXPECT_EQ(Seen.Instrument, Case.CuesAndInstrument);
  // An empty Note demands silence: no note may appear when nothing was lost, nor when the user
  // asked for the metadata to be stripped.
  if (*Case.Note == '\0')
    EXPECT_EQ(Result.Output.find("note:"), std::string::npos) << Result.Output;
  else
    EXPECT_NE(Result.Output.find(Case.Note), std::string::npos) << Result.Output;
}

// FLAC keeps the tags and names the other three as left out, while AU loses the tags too. The AU
// note is matched by its beginning, up to the broadcast info.
const TMetadataCase kMetadataCases[] = {
    {"IntoWav", {"out.wav"}, true, true, true, ""},
    {"IntoFlac", {"out.flac"}, true, false, false,
     "out.flac has no place for the input's broadcast info, 2 cue points and instrument with its loops\n"},
    {"IntoAu", {"out.au"}, false, false, false, "has no place for the input's tags (title, artist), broadcast info"},
    {"Stripped", {"out.wav", "--strip-metadata"}, false, false, false, ""},
};

INSTANTIATE_TEST_SUITE_P(Formats, RenderMetadata, testing::ValuesIn(kMetadataCases), CaseName);

// A pipe (or a device such as /dev/null) is written where it is: a file
// renamed over it would take its place.
TEST_F(Render, WritesIntoAPipeInPlace) {
  QOR_SKIP_ON_WINDOWS("named pipes made by mkfifo are POSIX");
  WriteAudio(Path("in.wav"), SineFile(2), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  ASSERT_EQ(RunProcess({"mkfifo", Path("pipe.au")}).ExitCode, 0);
  std::size_t Received = 0;
  // Opening a named pipe for writing waits until someone opens it for reading, so the reader has
  // to run beside the tool. It reads until the tool closes its end.
  std::thread Reader([&] {
    std::ifstream Pipe(Path("pipe.au"), std::ios::binary);
    Received = static_cast<std::size_t>(std::distance(std::istreambuf_iterator<char>(Pipe), {}));
  });
  const TProcessResult Result = Tool({"render", kStereoPlugin, Path("in.wav"), Path("pipe.au")});
  // Received is written by the other thread and may be read only after this join.
  Reader.join();
  EXPECT_EQ(Result.ExitCode, 0) << Result.Output;
  // 20000 frames of two 4-byte floats are 160000 bytes, and the header comes on top.
  EXPECT_GT(Received, static_cast<std::size_t>(kFrames) * 2 * sizeof(float));
  // A finished file renamed to this name would have turned the pipe into a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe.au")));
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "pipe.au"}));
}

// "-" is standard input or output, in a pipeline as sox's is: the audio
// comes out as a render into a file does, and what the tool says goes to
// standard error. A format that must seek back into its header is refused
// with one that can go to a pipe.
TEST_F(Render, TakesStandardInputAndOutputForMinus) {
  QOR_SKIP_ON_WINDOWS("a POSIX shell's pipelines");
  WriteAudio(Path("in.wav"), SineFile(2), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  ASSERT_EQ(Tool({"render", kStereoPlugin, Path("in.wav"), Path("file.au"), "--set-text", "Phase=90"}).ExitCode, 0);
  // After -c and the script, bash numbers the arguments from $0: the tool, the plug-in and the
  // directory. The cd lets the pipelines use bare file names.
  const auto Shell = [&](const std::string& Pipeline) {
    return RunProcess({"bash", "-c", "cd \"$2\" && " + Pipeline, kVstTool, kStereoPlugin, Directory().string()});
  };
  const TProcessResult Out = Shell("\"$0\" render \"$1\" in.wav - --format au --set-text Phase=90 | cat > piped.au");
  ASSERT_EQ(Out.ExitCode, 0) << Out.Output;
  // The exit code above is that of cat, the last command of the pipeline, so it takes the samples
  // to show that the tool itself did its work.
  EXPECT_EQ(ReadAudio(Path("piped.au")).Samples, ReadAudio(Path("file.au")).Samples);
  EXPECT_NE(Out.Output.find("into standard output"), std::string::npos) << Out.Output;

  const TProcessResult In = Shell("cat file.au | \"$0\" render \"$1\" - twice.wav --set-text Phase=270");
  // Here the tool comes last in the pipeline, so this is its own exit code.
  ASSERT_EQ(In.ExitCode, 0) << In.Output;
  const TAudio Twice = ReadAudio(Path("twice.wav"));
  EXPECT_EQ(Twice.Frames(), kFrames);  // a stream's length is where it ends
  // The errors of two renders add up, and the tolerance is ten times that of a single one.
  EXPECT_LT(RotationError(Twice, 0, 0, 0.0), 1e-3);  // 90 and 270 degrees: a full turn

  // The exit code would again be cat's, so the refusal is judged by its message and by the empty
  // file.
  const TProcessResult Wav = Shell("\"$0\" render \"$1\" in.wav - | cat > piped.wav");
  EXPECT_NE(Wav.Output.find("WAV (Microsoft) cannot go to a pipe; --format au can"), std::string::npos) << Wav.Output;
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "file.au", "piped.au", "twice.wav", "piped.wav"}));
  // The shell creates the file before the tool starts. Its size of 0 shows that the refusal came
  // before the first byte was written.
  EXPECT_EQ(std::filesystem::file_size(Path("piped.wav")), 0u);
}

TEST_F(Render, AFileCutShortRendersWhatIsThereAndSaysWhatWasPromised) {
  WriteAudio(Path("in.wav"), SineFile(1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  constexpr int kHeaderBytes = 44, kKeptFrames = 5000;
  // One channel of 16 bits takes 2 bytes a frame, so 44 + 5000 * 2 = 10044 bytes remain, while the
  // header still announces 20000 frames.
  std::filesystem::resize_file(Path("in.wav"), kHeaderBytes + kKeptFrames * 2);
  const TProcessResult Result = Tool({"render", kMonoPlugin, Path("in.wav"), Path("out.wav")});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  EXPECT_NE(Result.Output.find("cut short: its header promises 20000 frames (0.45 s), the file holds 5000 (0.11 s)"),
            std::string::npos)
      << Result.Output;
  EXPECT_NE(Result.Output.find("(1 channel, "), std::string::npos) << Result.Output;
  // The output is as long as the audio found, neither padded to the promised length nor dropped.
  EXPECT_EQ(ReadAudio(Path("out.wav")).Frames(), kKeptFrames);
}

// Name has two uses: it names the test and goes to the shell's kill as the signal.
struct TSignalCase {
  const char* Name;
  int ExitCode;
};

void PrintTo(const TSignalCase& Case, std::ostream* Out) { *Out << Case.Name; }

class RenderInterrupted : public TToolFixture, public testing::WithParamInterface<TSignalCase> {};

// Ctrl-C (or the end of the terminal, or a shutdown) while the output is
// being written: the unfinished file goes, the exit code tells the signal.
TEST_P(RenderInterrupted, RemovesTheUnfinishedOutput) {
  QOR_SKIP_ON_WINDOWS("POSIX signals sent by a shell's kill");
  // A minute is 2646000 frames, and blocks of 2 make over 1.3 million calls of the plug-in from
  // it, to keep the render busy until the signal arrives.
  constexpr int kLongFrames = 60 * kRate;
  WriteAudio(Path("long.wav"), TAudio{2, kRate, std::vector<float>(2 * kLongFrames)}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // A shell with job control, so that the render does not ignore SIGINT as a background job would.
  const char* Script =
      "set -m; \"$0\" render \"$1\" \"$2/long.wav\" \"$2/out.wav\" --block 2 >/dev/null 2>&1 & pid=$!; "
      "for i in $(seq 1000); do ls -A \"$2\" | grep -q partial && break; sleep 0.01; done; "
      "kill -$3 $pid; wait $pid; echo \"exit $?\"";
  // The script waits up to 10 s (1000 times 0.01 s) for a file with "partial" in its name, so that
  // the signal meets a render that has begun its output. Then it passes on the tool's exit code as
  // text.
  const TProcessResult Result =
      RunProcess({"bash", "-c", Script, kVstTool, kStereoPlugin, Directory().string(), GetParam().Name});
  EXPECT_NE(Result.Output.find("exit " + std::to_string(GetParam().ExitCode)), std::string::npos) << Result.Output;
  // The partial file that the script waited for must be gone, and no out.wav may have taken its
  // place.
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"long.wav"}));
}

// The codes are 128 plus the signal's number: 2 for INT, 15 for TERM and 1 for HUP.
const TSignalCase kSignals[] = {{"INT", 130}, {"TERM", 143}, {"HUP", 129}};

INSTANTIATE_TEST_SUITE_P(Signals, RenderInterrupted, testing::ValuesIn(kSignals), CaseName);

class RenderFailure : public TToolFailureFixture {};

TEST_P(RenderFailure, ExplainsAndLeavesNoOutput) {
  WriteAudio(Path("in.wav"), SineFile(2), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  // 300 samples are 100 frames of three channels, which fit neither two inputs nor the mono file's
  // rule.
  WriteAudio(Path("three.wav"), TAudio{3, kRate, std::vector<float>(300)}, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  std::ofstream(Path("text.wav")) << "not audio";
  std::filesystem::create_directory(Path("folder"));
  // A second name for the same file, which a comparison of paths would not notice.
  std::filesystem::create_hard_link(Path("in.wav"), Path("linked.wav"));
  ExpectRefusal({"render"});
  // These are exactly the files made above, so no refusal left an output or a temporary file, in
  // the directory or in the folder below it.
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"in.wav", "three.wav", "text.wav", "folder", "linked.wav"}));
  EXPECT_TRUE(FilesIn(Path("folder")).empty());
  // This matters most where the output is the input under some name: its samples must have
  // survived. Float WAV returns them bit for bit, so plain equality will do.
  EXPECT_EQ(ReadAudio(Path("in.wav")).Samples, SineFile(2).Samples);
}

// Exit code 1 goes with files and plug-ins that cannot be used, 2 with arguments that cannot be
// followed, among them a channel count that does not suit the plug-in.
const TToolFailure kFailures[] = {
    {"MissingInput", {kStereoPlugin, "@missing.wav", "@out.wav"}, 1, "cannot read"},
    {"InputThatIsNoAudio", {kStereoPlugin, "@text.wav", "@out.wav"}, 1, "cannot read"},
    {"UnwritableOutput", {kStereoPlugin, "@in.wav", "@no/such/folder/out.wav"}, 1, "cannot write"},
    {"NoPlugin", {"@missing.so", "@in.wav", "@out.wav"}, 1, "missing.so"},
    {"UnknownParameter", {kStereoPlugin, "@in.wav", "@out.wav", "--set", "Colour=0.5"}, 2, "no parameter named 'Colour'"},
    {"ValueOutOfRange", {kStereoPlugin, "@in.wav", "@out.wav", "--set", "Phase=1.5"}, 2, "from 0 to 1"},
    {"ValueNotANumber", {kStereoPlugin, "@in.wav", "@out.wav", "--set", "0=half"}, 2, "from 0 to 1"},
    {"BadBlock", {kStereoPlugin, "@in.wav", "@out.wav", "--block", "0"}, 2, "--block"},
    {"UnknownFormat", {kStereoPlugin, "@in.wav", "@out.wav", "--format", "mp9"}, 2, "unknown format 'mp9'"},
    {"EncodingTheFormatDoesNotTake", {kStereoPlugin, "@in.wav", "@out.au", "--encoding", "vorbis"}, 2,
     "--encoding vorbis does not go into AU (Sun/NeXT); it takes pcm16, pcm24, pcm32, float, double"},
    {"ChannelsThatDoNotFit", {kStereoPlugin, "@three.wav", "@out.wav"}, 2,
     "3 channels and the plug-in 2 inputs: give it a file with 2 channels or one channel, or a plug-in with one input "
     "(a mono build), which runs each channel through its own instance"},
    {"UnknownOption", {kStereoPlugin, "@in.wav", "@out.wav", "--fast"}, 2, "unknown option --fast"},
    {"MissingFile", {kStereoPlugin, "@in.wav"}, 2, "expected PLUGIN.so IN OUT"},
    // The input is read while the output is written: never the same file.
    {"OntoItsInput", {kStereoPlugin, "@in.wav", "@in.wav"}, 2, "is the input file"},
    {"OntoItsInputByAnotherPath", {kStereoPlugin, "@in.wav", "@folder/../in.wav"}, 2, "is the input file"},
    {"OntoAHardLinkOfItsInput", {kStereoPlugin, "@in.wav", "@linked.wav"}, 2, "is the input file"},
    {"IntoAFolder", {kStereoPlugin, "@in.wav", "@folder"}, 2, "is a folder"},
    {"ExtensionAgainstFormat", {kStereoPlugin, "@in.wav", "@out.flac", "--format", "wav"}, 2, "is named as FLAC"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RenderFailure, testing::ValuesIn(kFailures), CaseName);

// Written under a temporary name and renamed when complete: an output that
// fails half way leaves nothing behind, and an older file of the name stays.
TEST_F(Render, APendingFileOnlyReplacesTheTargetWhenCommitted) {
  std::ofstream(Path("out.wav")) << "older";
  {
    // Leaving the block without Commit() stands for a render that failed: the destructor must
    // remove the temporary file and leave the target as it was.
    PendingFile Failed(Path("out.wav"));
    std::ofstream(Failed.TemporaryPath()) << "half";
  }
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"out.wav"}));
  EXPECT_EQ(FileText(Path("out.wav")), "older");
  {
    PendingFile Finished(Path("out.wav"));
    // The stream is closed again at the end of this statement, before Commit() puts the file in
    // place; Windows may refuse to rename a file that is still open.
    std::ofstream(Finished.TemporaryPath()) << "newer";
    Finished.Commit();
  }
  // After the commit the temporary name is gone and the target holds the new text.
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"out.wav"}));
  EXPECT_EQ(FileText(Path("out.wav")), "newer");
}

TEST_F(Render, APendingFileWritesADeviceInPlace) {
  QOR_SKIP_ON_WINDOWS("/dev/null is a POSIX device file");
  PendingFile Device("/dev/null");
  ASSERT_EQ(Device.TemporaryPath(), "/dev/null");  // never rename a file over it
  // With a device there is nothing to rename, and the commit must leave it alone.
  Device.Commit();
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

}  // namespace
