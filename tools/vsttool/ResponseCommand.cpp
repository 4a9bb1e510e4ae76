// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool response PLUGIN.so [--csv FILE] [--png FILE]: measures a plug-in's
// impulse response and writes its magnitude, phase and group delay against
// frequency as a table and as a plot; without either file the table goes to
// standard output. A unit impulse goes into every input; the first output is
// measured. Phase and group delay have the plug-in's reported delay removed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/HostedPlugin.h"
#include "tools/vsttool/PendingFile.h"
#include "platform/Qor_FilePath.h"
#include "tools/vsttool/ResponseMeasurement.h"
#include "tools/vsttool/ResponsePlot.h"

namespace {

// Measures one plug-in instance with an impulse and reports its response as a CSV table, a plot, a
// printed summary or a mix of these. RunResponse reads the options, has the impulse response taken
// once, and evaluates it at logarithmically spaced frequencies; the table and the plot share those
// points, while the summary evaluates its own. The options also decide which stream carries the
// table and which the messages, so that the two never mix on standard output.
constexpr double kDefaultRate = 44100.0;
constexpr double kLowestRate = 8000.0, kHighestRate = 768000.0;
constexpr int32_t kDefaultLength = 1 << 16;
// The option texts below spell out these limits and defaults as numbers, so both must change
// together.
constexpr int32_t kLongestLength = 1 << 24;
constexpr int32_t kBlock = 512;
// From 10 Hz to the 22050 Hz Nyquist limit of the default rate is about 11.1 octaves, so 48 points
// to the octave make some 533 rows.
constexpr double kLowestFrequency = 10.0;
constexpr int kPointsPerOctave = 48;
// The frequencies the summary shows.
constexpr double kSummaryFrequencies[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
// Lies below half of kLowestRate, so the measured delay can be evaluated at every rate the options
// accept.
constexpr double kDelayFrequency = 1000.0;

constexpr ToolOption kResponseOptions[] = {
    {"--rate", "HZ", "the sample rate to measure at, 8000 to 768000 Hz (default 44100)"},
    {"--length", "SAMPLES", "how much of the impulse response to take, 512 to 16777216 (default 65536)"},
    {"--csv", "FILE", "write the table of frequency, magnitude, phase and group delay (- for standard output)"},
    {"--png", "FILE", "draw the three curves into a plot"},
};

// An empty Csv or Png means that this output was not asked for; Csv may also be kStandardStream.
struct ResponseOptions {
  std::string Plugin;
  std::vector<ParameterSetting> Settings;
  double Rate = kDefaultRate;
  int32_t Length = kDefaultLength;
  std::string Csv, Png;
};

ResponseOptions ReadOptions(const CommandLine& Line) {
  ResponseOptions Options;
  Options.Plugin = Line.Positional[0];
  Options.Settings = Line.Settings;
  Options.Rate = Line.Value("--rate", kLowestRate, kHighestRate, kDefaultRate, "Hz");
  // The block size is also the lower limit, so a measurement covers at least one full block.
  Options.Length = Line.Value("--length", kBlock, kLongestLength, kDefaultLength, "samples");
  Options.Csv = Line.Text("--csv");
  Options.Png = Line.Text("--png");
  // Checked before the plug-in is loaded, so a wrong name fails ahead of the measurement. Lowered
  // lets FILE.PNG pass.
  if (!Options.Png.empty() && Lowered(Utf8FromPath(PathFromUtf8(Options.Png).extension())) != ".png")
    throw std::invalid_argument(Options.Png + ": --png writes a PNG image; name it FILE.png");
  return Options;
}

// Writes through a pending file, so that a failure leaves no partial output.
template <typename Writer>
void WriteFile(const std::string& Path, Writer&& Write) {
  // The inner scope closes the stream before Commit, so the file is complete when it takes its
  // final name. An exception on the way skips Commit.
  PendingFile Pending(PathFromUtf8(Path));
  {
    std::ofstream Stream(Pending.TemporaryPath(), std::ios::binary);
    if (!Stream) throw std::runtime_error("cannot write " + Path + ": " + std::strerror(errno));
    Write(Stream);
    // Buffered data may fail only when it is written out, so the flush has to come before the last
    // check.
    Stream.flush();
    if (!Stream) throw std::runtime_error("cannot write " + Path);
  }
  Pending.Commit();
}

void WriteCsv(std::ostream& Stream, const std::vector<ResponsePoint>& Points) {
  Stream << "frequency_hz,magnitude_db,phase_degrees,group_delay_samples\n";
  char Line[128];
  for (const ResponsePoint& Point : Points) {
    std::snprintf(Line, sizeof(Line), "%.4f,%.6f,%.4f,%.4f\n", Point.Frequency, Point.MagnitudeDb, Point.PhaseDegrees,
                  Point.GroupDelaySamples);
    Stream << Line;
  }
}

void PrintSummary(std::ostream& Out, const ImpulseResponse& Response) {
  char Line[160];
  // 441 samples at 44100 Hz make 10.00 ms.
  const double Milliseconds = 1000.0 * Response.ReportedDelay / Response.SampleRate;
  std::snprintf(Line, sizeof(Line), "Reported delay:  %d samples (%.2f ms at %g Hz)\n", Response.ReportedDelay,
                Milliseconds, Response.SampleRate);
  Out << Line;
  const ResponsePoint AtDelayFrequency = EvaluateResponse(Response, kDelayFrequency);
  // The group delay comes with the reported delay taken out, so it is added back here: 100
  // reported and 0.25 beyond it show as 100.25.
  std::snprintf(Line, sizeof(Line), "Measured delay:  %.2f samples (group delay at %g Hz)\n",
                Response.ReportedDelay + AtDelayFrequency.GroupDelaySamples, kDelayFrequency);
  Out << Line << "   frequency   magnitude       phase   group delay\n";
  for (const double Frequency : kSummaryFrequencies) {
    // The frequencies ascend, so the first one at or above Nyquist ends the table: at 8000 Hz the
    // last row is 2000 Hz.
    if (Frequency >= Response.SampleRate / 2) break;
    const ResponsePoint Point = EvaluateResponse(Response, Frequency);
    // The two escaped bytes are the degree sign in UTF-8.
    std::snprintf(Line, sizeof(Line), "%9g Hz %+9.3f dB %+10.2f\xC2\xB0 %+9.2f samples\n", Frequency, Point.MagnitudeDb,
                  Point.PhaseDegrees, Point.GroupDelaySamples);
    Out << Line;
  }
}

int RunResponse(const CommandLine& Line, std::ostream& Out, std::ostream& Err) {
  const ResponseOptions Options = ReadOptions(Line);
  // Without files, or with --csv -, the table is the output; what the tool says goes aside.
  const bool TableToOutput = Options.Csv == kStandardStream || (Options.Csv.empty() && Options.Png.empty());
  // Chosen before the plug-in is opened, because HostedPlugin is handed this stream as well.
  std::ostream& Said = TableToOutput ? Err : Out;
  HostedPlugin Plugin(Options.Plugin, 1, static_cast<float>(Options.Rate), kBlock, Options.Settings, &Said);
  const ImpulseResponse Response = MeasureImpulseResponse(Plugin, Options.Rate, Options.Length, kBlock);
  std::vector<ResponsePoint> Points;
  for (const double Frequency : LogFrequencies(kLowestFrequency, Options.Rate, kPointsPerOctave))
    Points.push_back(EvaluateResponse(Response, Frequency));

  if (TableToOutput)
    WriteCsv(Out, Points);
  else if (!Options.Csv.empty())
    WriteFile(Options.Csv, [&](std::ostream& Stream) { WriteCsv(Stream, Points); });
  // Independent of the table: --csv - with --png writes the table to standard output, draws the
  // plot and sends the summary to standard error.
  if (!Options.Png.empty()) {
    char Subtitle[96];
    std::snprintf(Subtitle, sizeof(Subtitle), "%g Hz, reported delay %d samples", Options.Rate, Response.ReportedDelay);
    const PlotCaption Caption{Plugin.Name(), Plugin.ParameterSummary(), Subtitle};
    WriteFile(Options.Png, [&](std::ostream& Stream) { WriteResponsePlot(Points, Options.Rate, Caption, Stream); });
  }
  // The table alone on standard output is all that is asked for.
  if (!TableToOutput || !Options.Png.empty()) PrintSummary(Said, Response);
  return kExitSuccess;
}

// The only place that refers to RunResponse: the command is reached through this entry.
const ToolCommandRegistrar kResponse(
    {"response", "PLUGIN.so", "measure magnitude, phase and group delay against frequency into a table and a plot",
     kResponseOptions, "vsttool response SorvantaPhaseStereo.so --set-text Phase=90 --rate 48000 --png response.png",
     &RunResponse});

}  // namespace
