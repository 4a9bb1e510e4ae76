// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/ResponsePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "tools/vsttool/BitmapFont.h"
#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiPng.h"
#include "gui/Qor_GuiVectorPixelLine.h"

namespace {

// Layout in pixels.
constexpr int kWidth = 960;
constexpr int kLeft = 84, kRight = 28, kTop = 90;
constexpr int kPanelHeight = 190, kPanelGap = 52, kBottom = 44;
constexpr int kPanels = 3;
// 90 + 3 * 190 + 2 * 52 + 44 gives 808 rows.
constexpr int kHeight = kTop + kPanels * kPanelHeight + (kPanels - 1) * kPanelGap + kBottom;
constexpr int kPlotWidth = kWidth - kLeft - kRight;
constexpr int kTickLength = 4, kLabelGap = 6, kTitleScale = 2;
constexpr int kTargetTicks = 6;
// Lines for the parameters under the title when they do not fit beside it.
constexpr std::size_t kDetailLines = 2;
constexpr int kLineGap = 3;

constexpr TPixel32 kBackground = TPixel32::FromARGB(0xFFFFFFFF);
constexpr TPixel32 kPlotArea = TPixel32::FromARGB(0xFFF7F9FC);
constexpr TPixel32 kMinorGrid = TPixel32::FromARGB(0xFFE6EAF0);
constexpr TPixel32 kMajorGrid = TPixel32::FromARGB(0xFFC9D0DA);
constexpr TPixel32 kFrame = TPixel32::FromARGB(0xFF8A94A3);
constexpr TPixel32 kText = TPixel32::FromARGB(0xFF2B3340);
constexpr TPixel32 kQuietText = TPixel32::FromARGB(0xFF6B7585);

constexpr double kLowestMagnitudeDb = -120.0;
constexpr double kSmallestMagnitudeSpan = 1.0, kSmallestDelaySpan = 2.0;
constexpr double kHalfTurn = 180.0, kPhaseStep = 45.0;

// The range of a panel's vertical axis and the distance between its ticks, in the units of the
// plotted value.
struct Axis {
  double Lowest, Highest, Step;
};

struct Panel {
  const char* Name;
  TPixel32 Color;
  // Picks the plotted quantity from a point. A result that is not finite leaves a gap in the curve
  // and is ignored when the range is found.
  std::function<double(const ResponsePoint&)> Value;
  // Fixed ranges stay; otherwise the data's, widened to at least this.
  std::optional<Axis> Fixed;
  double SmallestSpan;
  // Values below this (a magnitude of practically nothing) do not set the range.
  double LowestRanged;
  // Phase wraps round: a jump of more than half a turn is not joined.
  bool Wraps;
};

// A step of 1, 2 or 5 times a power of ten giving about kTargetTicks ticks.
Axis NiceAxis(double Lowest, double Highest, double SmallestSpan) {
  // A flat response has a span of zero, whose logarithm would give no usable step. Widening about
  // the middle turns a constant 0 dB with a smallest span of 1 into -0.5 to 0.5.
  if (Highest - Lowest < SmallestSpan) {
    const double Middle = (Lowest + Highest) / 2;
    Lowest = Middle - SmallestSpan / 2;
    Highest = Middle + SmallestSpan / 2;
  }
  const double Rough = (Highest - Lowest) / kTargetTicks;
  const double Power = std::pow(10.0, std::floor(std::log10(Rough)));
  double Step = Power;
  // Rough lies between Power and ten times Power, so the 10.0 entry catches whatever exceeds five.
  // For -7.3 to 2.1, Rough is about 1.57 and Power is 1, which makes the step 2.
  for (const double Multiple : {1.0, 2.0, 5.0, 10.0})
    if (Multiple * Power >= Rough) {
      Step = Multiple * Power;
      break;
    }
  // Rounding outwards puts both ends on whole steps and keeps the data inside: -7.3 to 2.1 with
  // step 2 becomes -8 to 4.
  return {std::floor(Lowest / Step) * Step, std::ceil(Highest / Step) * Step, Step};
}

std::string Number(double Value, double Step) {
  // Shows as many decimals as the step needs: 0.2 gives one, 5 gives none. The small addition
  // stops a logarithm that lands just under a whole number from adding a digit.
  const int Decimals = std::max(0, -static_cast<int>(std::floor(std::log10(Step) + 1e-9)));
  char Text[32];
  // Ticks are reached by repeated addition, so the one at zero may be a tiny residue. Anything
  // within half a step of zero prints as plain zero, without a stray minus sign.
  std::snprintf(Text, sizeof(Text), "%.*f", Decimals, std::abs(Value) < Step / 2 ? 0.0 : Value);
  return Text;
}

std::string FrequencyLabel(double Frequency) {
  constexpr double kKilo = 1000.0;
  char Text[32];
  if (Frequency >= kKilo)
    std::snprintf(Text, sizeof(Text), "%gk", Frequency / kKilo);
  else
    std::snprintf(Text, sizeof(Text), "%g", Frequency);
  return Text;
}

// TColor keeps red in the low byte and blue in the third, the reverse of the ARGB constants above,
// and the alpha is dropped.
TColor ToColor(TPixel32 Pixel) { return Pixel.B << 16 | Pixel.G << 8 | Pixel.R; }

// Owns the picture and the frequency scale that the panels share. DrawPanel settles the value
// range first, then passes its value-to-row mapping on to DrawCurve, so grid, ticks and curve
// agree on where a value lies.
class Plotter {
 public:
  Plotter(double LowestFrequency, double HighestFrequency)
      : FMap(kWidth, kHeight), FLogLowest(std::log10(LowestFrequency)), FLogHighest(std::log10(HighestFrequency)) {
    FMap.Clear(kBackground);
    FLine.SetAlpha(255);
  }

  TGuiPixelMapMemory& Map() { return FMap; }

  double X(double Frequency) const {
    // Equal frequency ratios take equal widths. The lowest frequency falls on column 84 and the
    // highest on 84 + 847 = 931, the last column of the plot area. The two must differ, as their
    // logarithms' difference is the divisor.
    return kLeft + (std::log10(Frequency) - FLogLowest) / (FLogHighest - FLogLowest) * (kPlotWidth - 1);
  }

  void Text(int X, int Y, const std::string& Text, TPixel32 Color, int Scale = 1) {
    BitmapFont::DrawText(FMap, X, Y, Text, Color, Scale);
  }

  void DrawPanel(const Panel& Shape, const std::vector<ResponsePoint>& Points, int Top) {
    const Axis Range = Shape.Fixed ? *Shape.Fixed : DataAxis(Shape, Points);
    const int Bottom = Top + kPanelHeight;
    FMap.FillRect(kLeft, Top, kLeft + kPlotWidth, Bottom, kPlotArea);
    const auto Y = [&](double Value) {
      // Values kept out of the range, such as magnitudes below -120 dB, run along the panel's edge
      // instead of into its neighbour.
      const double Clamped = std::clamp(Value, Range.Lowest, Range.Highest);
      // Rows count downwards, so the lowest value takes row Bottom - 1 and the highest takes row
      // Top.
      return Bottom - 1 - (Clamped - Range.Lowest) / (Range.Highest - Range.Lowest) * (kPanelHeight - 1);
    };
    DrawFrequencyGrid(Top, Bottom);
    // Half a step of slack keeps the top tick when the added steps overshoot it by a rounding
    // error.
    for (double Tick = Range.Lowest; Tick <= Range.Highest + Range.Step / 2; Tick += Range.Step) {
      const int Row = static_cast<int>(std::lround(Y(Tick)));
      FMap.HorizontalLine(kLeft, kLeft + kPlotWidth, Row, kMinorGrid);
      FMap.HorizontalLine(kLeft - kTickLength, kLeft, Row, kFrame);
      const std::string Label = Number(Tick, Range.Step);
      Text(kLeft - kTickLength - kLabelGap - BitmapFont::TextWidth(Label), Row - BitmapFont::kCapitalHeight / 2, Label, kText);
    }
    // Drawn after the grid so that it lies on top; the frame follows and covers the ends of the
    // grid lines and curve.
    DrawCurve(Shape, Points, Y);
    FMap.FrameRect({kLeft, Top, kLeft + kPlotWidth, Bottom}, kFrame);
    Text(kLeft, Top - BitmapFont::kHeight - kLabelGap, Shape.Name, kText);
    DrawFrequencyLabels(Bottom);
  }

 private:
  static Axis DataAxis(const Panel& Shape, const std::vector<ResponsePoint>& Points) {
    double Lowest = INFINITY, Highest = -INFINITY;
    for (const ResponsePoint& Point : Points) {
      const double Value = Shape.Value(Point);
      if (!std::isfinite(Value) || Value < Shape.LowestRanged) continue;
      Lowest = std::min(Lowest, Value);
      Highest = std::max(Highest, Value);
    }
    // Without a usable value both ends become zero and NiceAxis widens them. An all-NaN group
    // delay thus gets an axis from -1 to 1.
    if (!std::isfinite(Lowest)) Lowest = Highest = 0.0;
    return NiceAxis(Lowest, Highest, Shape.SmallestSpan);
  }

  // Decades strong, the multiples between faint.
  template <typename Action>
  void ForEachGridFrequency(Action&& Apply) const {
    constexpr int kMultiples = 9;
    // Starts at the decade at or below the lowest frequency and lets the test inside drop what
    // lies outside. From 20 Hz to 24 kHz it begins at 10, takes 20 as its first line and 20000 as
    // its last.
    for (double Decade = std::pow(10.0, std::floor(FLogLowest)); Decade <= std::pow(10.0, FLogHighest); Decade *= 10)
      for (int Multiple = 1; Multiple <= kMultiples; ++Multiple) {
        const double Frequency = Decade * Multiple;
        // The slack keeps a line that falls exactly on an end of the axis despite rounding in the
        // logarithms.
        if (std::log10(Frequency) >= FLogLowest - 1e-9 && std::log10(Frequency) <= FLogHighest + 1e-9)
          Apply(Frequency, Multiple);
      }
  }

  void DrawFrequencyGrid(int Top, int Bottom) {
    ForEachGridFrequency([&](double Frequency, int Multiple) {
      FMap.VerticalLine(static_cast<int>(std::lround(X(Frequency))), Top, Bottom, Multiple == 1 ? kMajorGrid : kMinorGrid);
    });
  }

  void DrawFrequencyLabels(int Bottom) {
    ForEachGridFrequency([&](double Frequency, int Multiple) {
      // Lines crowd together towards the end of a decade, so just 1, 2 and 5 are labelled; the
      // others would overlap.
      if (Multiple != 1 && Multiple != 2 && Multiple != 5) return;
      const int Column = static_cast<int>(std::lround(X(Frequency)));
      FMap.VerticalLine(Column, Bottom, Bottom + kTickLength, kFrame);
      const std::string Label = FrequencyLabel(Frequency);
      Text(Column - BitmapFont::TextWidth(Label) / 2, Bottom + kTickLength + kLabelGap / 2, Label,
           Multiple == 1 ? kText : kQuietText);
    });
  }

  template <typename Mapping>
  void DrawCurve(const Panel& Shape, const std::vector<ResponsePoint>& Points, Mapping&& Y) {
    FLine.SetColor(ToColor(Shape.Color));
    // The last finite point; plain fields, as GCC 12 sees an optional pair as maybe uninitialised.
    bool HasPrevious = false;
    double PreviousFrequency = 0.0, PreviousValue = 0.0;
    for (const ResponsePoint& Point : Points) {
      const double Value = Shape.Value(Point);
      if (!std::isfinite(Value)) {
        // Forgetting the previous point breaks the curve here, so no line bridges a stretch
        // without a value.
        HasPrevious = false;
        continue;
      }
      // A phase going from 170 to -170 degrees jumps by 340, more than half a turn, so no stroke
      // is drawn across the panel.
      if (HasPrevious && !(Shape.Wraps && std::abs(Value - PreviousValue) > kHalfTurn))
        Segment(X(PreviousFrequency), Y(PreviousValue), X(Point.Frequency), Y(Value));
      HasPrevious = true;
      PreviousFrequency = Point.Frequency;
      PreviousValue = Value;
    }
  }

  // About two pixels wide: three anti-aliased lines half a pixel apart.
  void Segment(double FromX, double FromY, double ToX, double ToY) {
    // The offset is vertical, so flat stretches get the full width while steep ones stay thinner.
    for (const double Offset : {-0.5, 0.0, 0.5}) {
      TGuiLine& Shape = FLine.GeometricShape();
      Shape.SetXA(FixedFromSingle(static_cast<float>(FromX)));
      Shape.SetYA(FixedFromSingle(static_cast<float>(FromY + Offset)));
      Shape.SetXB(FixedFromSingle(static_cast<float>(ToX)));
      Shape.SetYB(FixedFromSingle(static_cast<float>(ToY + Offset)));
      FLine.Draw()(FMap);
    }
  }

  TGuiPixelMapMemory FMap;
  // One line object serves all strokes: DrawCurve sets its colour once per curve and Segment its
  // end points before each draw.
  TGuiPixelThinLine FLine;
  double FLogLowest, FLogHighest;
};

}  // namespace

void WriteResponsePlot(const std::vector<ResponsePoint>& Points, double SampleRate, const PlotCaption& Caption,
                       std::ostream& Stream) {
  if (Points.empty()) throw std::invalid_argument("no frequencies to plot");
  // EvaluateResponse reports a phase of 0 with a NaN group delay where the response is silent. The
  // phase panel therefore tests the group delay and shows a gap instead of a false zero.
  const Panel Panels[kPanels] = {
      {"Magnitude (dB)", TPixel32::FromARGB(0xFF1F6FD1), [](const ResponsePoint& P) { return P.MagnitudeDb; },
       std::nullopt, kSmallestMagnitudeSpan, kLowestMagnitudeDb, false},
      {"Phase (degrees, reported delay removed)", TPixel32::FromARGB(0xFFD0481C),
       [](const ResponsePoint& P) { return std::isfinite(P.GroupDelaySamples) ? P.PhaseDegrees : NAN; },
       Axis{-kHalfTurn, kHalfTurn, kPhaseStep}, 0.0, -INFINITY, true},
      {"Group delay (samples beyond the reported delay)", TPixel32::FromARGB(0xFF2A9A4B),
       [](const ResponsePoint& P) { return P.GroupDelaySamples; }, std::nullopt, kSmallestDelaySpan, -INFINITY, false},
  };
  // The axis runs to Nyquist even when the points stop short of it. The first frequency must be
  // above zero for its logarithm.
  Plotter Plot(Points.front().Frequency, SampleRate / 2);
  // The parameters beside the name where they fit, else wrapped below it:
  // a plug-in with many parameters must not run off the picture.
  const std::string Beside = Caption.Title + " - " + Caption.Details;
  // Measured at the title's scale, because the parameters would share its line and size.
  const bool FitsBeside = Caption.Details.empty() || BitmapFont::TextWidth(Beside, kTitleScale) <= kPlotWidth;
  const std::string Title = FitsBeside && !Caption.Details.empty() ? Beside : Caption.Title;
  int Y = kLabelGap * 2;
  for (const std::string& Line : BitmapFont::WrapText(Title, kPlotWidth, 1, kTitleScale))
    Plot.Text(kLeft, Y, Line, kText, kTitleScale);
  // The title is limited to one line, so Y moves down by a single title height.
  Y += BitmapFont::kHeight * kTitleScale + kLabelGap;
  if (!FitsBeside)
    for (const std::string& Line : BitmapFont::WrapText(Caption.Details, kPlotWidth, kDetailLines)) {
      Plot.Text(kLeft, Y, Line, kText);
      Y += BitmapFont::kHeight + kLineGap;
    }
  Plot.Text(kLeft, Y, Caption.Subtitle, kQuietText);
  // The panels start at rows 90, 332 and 574. The last ends at 764, which leaves 44 rows for its
  // labels and the axis name.
  for (int Index = 0; Index < kPanels; ++Index) Plot.DrawPanel(Panels[Index], Points, kTop + Index * (kPanelHeight + kPanelGap));
  const std::string AxisName = "Frequency (Hz)";
  Plot.Text(kLeft + kPlotWidth - BitmapFont::TextWidth(AxisName), kHeight - kLabelGap - BitmapFont::kHeight, AxisName,
            kQuietText);

  TPortableNetworkGraphicPixel32 Image;
  Image.Assign(Plot.Map());
  Image.AdditionalChunkList().Add(std::make_unique<TChunkPngTextChunk>("Software", "vsttool response"));
  Image.SaveToStream(Stream);
}
