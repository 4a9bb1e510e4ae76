// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool response, run as a separate program on the built plug-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/support/CaseName.h"
#include "tests/support/SkipOnWindows.h"
#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiPng.h"
#include "tests/tools/ToolFixture.h"
#include "tools/vsttool/BitmapFont.h"

namespace {

// Runs vsttool's response command as a child process and judges it from the outside: exit code,
// printed text and the files left in the scratch folder. Several tests read the CSV back through
// ReadCsv and compare its rows with what the chosen phase setting should give, while another
// decodes the PNG to pixels. The caption test starts no process and calls BitmapFont directly.
// Refused command lines sit in a table at the end, which a parameterised test runs case by case.
struct TRow {
  double Frequency, MagnitudeDb, PhaseDegrees, GroupDelay;
};

std::vector<TRow> ReadCsv(const std::string& Path) {
  std::ifstream Stream(Path);
  std::string Line;
  std::getline(Stream, Line);
  // A missing file gives an empty first line and fails here without stopping the caller, which
  // then gets no rows to loop over.
  EXPECT_EQ(Line, "frequency_hz,magnitude_db,phase_degrees,group_delay_samples");
  std::vector<TRow> Rows;
  while (std::getline(Stream, Line)) {
    // Once a field fails to parse, the stream leaves the later ones alone, so they keep the zeros
    // set here.
    TRow Row{};
    char Comma = 0;
    std::istringstream Fields(Line);
    Fields >> Row.Frequency >> Comma >> Row.MagnitudeDb >> Comma >> Row.PhaseDegrees >> Comma >> Row.GroupDelay;
    Rows.push_back(Row);
  }
  return Rows;
}

class Response : public TToolFixture {};

TEST_F(Response, MeasuresTheRotationWithTheDelayRemoved) {
  const TProcessResult Result = Tool({"response", kStereoPlugin, "--set-text", "Phase=90", "--rate", "48000", "--csv",
                                      Path("r.csv"), "--png", Path("r.png")});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  EXPECT_NE(Result.Output.find("Reported delay:  1152 samples"), std::string::npos) << Result.Output;
  EXPECT_NE(Result.Output.find("Measured delay:  1152.00 samples"), std::string::npos) << Result.Output;
  const std::vector<TRow> Rows = ReadCsv(Path("r.csv"));
  ASSERT_FALSE(Rows.empty());
  EXPECT_LT(Rows.back().Frequency, 24000.0);
  int Checked = 0;
  for (const TRow& Row : Rows) {
    if (Row.Frequency < 200.0 || Row.Frequency > 20000.0) continue;
    EXPECT_NEAR(Row.MagnitudeDb, 0.0, 0.01) << Row.Frequency;
    EXPECT_NEAR(Row.PhaseDegrees, 90.0, 0.1) << Row.Frequency;
    EXPECT_NEAR(Row.GroupDelay, 0.0, 0.1) << Row.Frequency;
    ++Checked;
  }
  // Without this count the loop would pass on a table with no rows inside the band, as nothing
  // would be compared.
  EXPECT_GT(Checked, 300);
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"r.csv", "r.png"}));
}

// With Suppress Ringing the angle falls linearly to 0 at Nyquist, whatever the
// rate; the slope is a group delay of angle / 180 samples beyond the one
// reported, which the summary's measured delay shows.
TEST_F(Response, FollowsTheSampleRate) {
  for (const double Rate : {44100.0, 96000.0}) {
    const TProcessResult Result = Tool({"response", kMonoPlugin, "--set-text", "Phase=180", "--set",
                                        "Suppress Ringing=1", "--rate", std::to_string(static_cast<int>(Rate)), "--csv",
                                        Path("r.csv")});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
    // At 180 degrees the extra delay is 180 / 180 = 1 sample: 1153 is 1152 + 1, and 2177 is 2176 +
    // 1.
    EXPECT_NE(Result.Output.find(Rate == 44100.0 ? "Measured delay:  1153.00 samples" : "Measured delay:  2177.00 samples"),
              std::string::npos) << Result.Output;
    for (const TRow& Row : ReadCsv(Path("r.csv"))) {
      if (Row.Frequency < 200.0 || Row.Frequency > 0.45 * Rate) continue;
      // At 96000 Hz Nyquist is 48000, so a row at 24000 Hz should read 180 * (1 - 0.5) = 90
      // degrees.
      EXPECT_NEAR(Row.PhaseDegrees, 180.0 * (1.0 - Row.Frequency / (Rate / 2)), 0.5) << Row.Frequency << " Hz at " << Rate;
      // Falling 180 degrees, half a cycle, over Rate / 2 hertz is a delay of 1 / Rate seconds,
      // which is one sample at either rate.
      EXPECT_NEAR(Row.GroupDelay, 1.0, 0.05) << Row.Frequency << " Hz at " << Rate;
    }
  }
}

TEST_F(Response, DrawsAPlotThatDecodes) {
  ASSERT_EQ(Tool({"response", kStereoPlugin, "--png", Path("r.png")}).ExitCode, 0);
  std::ifstream Stream(Path("r.png"), std::ios::binary);
  TPortableNetworkGraphicPixel32 Image;
  Image.LoadFromStream(Stream);
  TGuiPixelMapMemory Map;
  Image.AssignTo(Map);
  EXPECT_EQ(Map.Width(), 960);
  EXPECT_GT(Map.Height(), 600);
  // Background, grid, text and three coloured curves.
  std::set<uint32_t> Colours;
  for (int Y = 0; Y < Map.Height(); ++Y)
    for (int X = 0; X < Map.Width(); ++X) Colours.insert(Map.PixelPointer(X, Y)->ARGB());
  EXPECT_GT(Colours.size(), 20u);
}

// Without a file to write, the table is the output.
TEST_F(Response, WithoutFilesPrintsTheTable) {
  const TProcessResult Result = Tool({"response", kMonoPlugin, "--set-text", "Phase=90"});
  ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
  // The two escapes are the UTF-8 bytes of the degree sign, and 0.25 is 90 / 360.
  EXPECT_NE(Result.Output.find("set Phase = 90\xC2\xB0 (normalised 0.25)\n"), std::string::npos) << Result.Output;
  const auto Table = Result.Output.find("frequency_hz,magnitude_db,phase_degrees,group_delay_samples\n10.0000,");
  EXPECT_NE(Table, std::string::npos) << Result.Output.substr(0, 400);
  EXPECT_EQ(Result.Output.find("Reported delay"), std::string::npos);
  EXPECT_TRUE(FilesIn(Directory()).empty());
}

// "--csv -" is standard output, and only the table goes there.
TEST_F(Response, WritesTheTableToStandardOutputForMinus) {
  QOR_SKIP_ON_WINDOWS("a POSIX shell's redirections");
  for (const std::string Plot : {"", " --png r.png"}) {
    SCOPED_TRACE(Plot);
    // Bash receives the tool, the plug-in and the folder as $0, $1 and $2, so spaces in those
    // paths need no escaping. Plot is pasted into the script because it must split into words. The
    // cd comes first so that the bare file names land in the scratch folder.
    const TProcessResult Result = RunProcess(
        {"bash", "-c", "cd \"$2\" && \"$0\" response \"$1\" --set-text Phase=90 --csv -" + Plot + " 2>said | cat >table.csv",
         kVstTool, kMonoPlugin, Directory().string()});
    ASSERT_EQ(Result.ExitCode, 0) << Result.Output;
    const std::vector<TRow> Rows = ReadCsv(Path("table.csv"));
    ASSERT_FALSE(Rows.empty()) << FileText(Path("table.csv")).substr(0, 400);
    EXPECT_EQ(Rows.front().Frequency, 10.0);
    EXPECT_NE(FileText(Path("said")).find("set Phase = 90\xC2\xB0"), std::string::npos);
    // The delay summary must appear on standard error exactly when a plot is asked for, hence the
    // comparison of two booleans.
    EXPECT_EQ(FileText(Path("said")).find("Reported delay") != std::string::npos, !Plot.empty());
  }
  // Both passes share the folder: the second overwrites table.csv and said, and adds r.png.
  EXPECT_EQ(FilesIn(Directory()), (std::set<std::string>{"table.csv", "said", "r.png"}));
}

// The plot's title names every parameter: for a plug-in with many it wraps
// into lines that fit the picture and says when it had to leave some out.
TEST(PlotCaption, ManyParametersWrapIntoLinesThatFit) {
  constexpr int kWidth = 848;
  std::string Summary;
  // Appended piece by piece: one concatenation trips a false g++ 12 -Wrestrict on i686.
  for (int Index = 0; Index < 40; ++Index) {
    Summary += Index ? ", Parameter " : "Parameter ";
    Summary += std::to_string(Index);
    Summary += " = 0.5";
  }
  const std::vector<std::string> Lines = BitmapFont::WrapText(Summary, kWidth, 2);
  ASSERT_EQ(Lines.size(), 2u);
  for (const std::string& Line : Lines) EXPECT_LE(BitmapFont::TextWidth(Line), kWidth) << Line;
  // The break falls after a comma and the space that followed it is dropped, so the next line
  // opens with a name.
  EXPECT_TRUE(Lines[0].ends_with("= 0.5,")) << Lines[0];
  EXPECT_TRUE(Lines[1].starts_with("Parameter ")) << Lines[1];
  EXPECT_TRUE(Lines[1].ends_with("...")) << Lines[1];
  EXPECT_EQ(BitmapFont::WrapText("Phase = 90, Suppress Ringing = Off", kWidth, 2),
            std::vector<std::string>{"Phase = 90, Suppress Ringing = Off"});
  // A piece wider than a line is cut where the width ends.
  for (const std::string& Line : BitmapFont::WrapText(std::string(400, 'x'), kWidth, 3))
    EXPECT_LE(BitmapFont::TextWidth(Line), kWidth);
}

class ResponseFailure : public TToolFailureFixture {};

TEST_P(ResponseFailure, ExplainsAndLeavesNoOutput) {
  ExpectRefusal({"response", kStereoPlugin});
  // This covers the case where the CSV path is usable and only the PNG name is refused: no r.csv
  // may remain.
  EXPECT_TRUE(FilesIn(Directory()).empty());
}

// Exit code 2 goes with arguments vsttool rejects, 1 with an output file it cannot open. Messages
// are matched as substrings, so the path ones can leave out the scratch folder's random name.
const TToolFailure kFailures[] = {
    {"RateTooLow", {"--rate", "100", "--csv", "@r.csv"}, 2, "--rate needs a number from 8000 to 768000 Hz, got '100'"},
    {"RateNotANumber", {"--rate", "fast", "--csv", "@r.csv"}, 2, "--rate"},
    {"UnknownParameter", {"--set", "Colour=1", "--csv", "@r.csv"}, 2, "no parameter named 'Colour'"},
    {"UnwritableTable", {"--csv", "@no/such/folder/r.csv"}, 1, "folder/r.csv: No such file or directory"},
    {"UnwritablePlot", {"--png", "@no/such/folder/r.png"}, 1, "folder/r.png: No such file or directory"},
    {"PlotThatIsNoPng", {"--csv", "@r.csv", "--png", "@r.jpg"}, 2, "r.jpg: --png writes a PNG image; name it FILE.png"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResponseFailure, testing::ValuesIn(kFailures), CaseName);

}  // namespace
