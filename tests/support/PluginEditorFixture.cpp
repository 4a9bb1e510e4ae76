// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/PluginEditorFixture.h"
#include "tests/support/SkipForLackOf.h"

#include <chrono>
#include <numbers>
#include <thread>

namespace {

// Loads a plug-in, opens its editor inside the test host's window and observes it from outside.
// Pointer input goes in through FHost; results come back as window pixels or as the requests
// FRecorder kept. SetUp has to succeed before the other methods run, since they use its host and
// plug-in unchecked. The idle loops give the window system and the editor time to react, so Drag
// and Click idle between their steps. The needle checks turn an angle and a radius into a pixel
// and judge the colours around it.
constexpr float DialCenterX = 146.5f;
constexpr float DialCenterY = 121.5f;
// Along the needle, clear of its tapered ends, and the neighbourhood in
// which its anti-aliased pixels are looked for.
constexpr float NeedleRadii[] = {72.0f, 76.0f, 80.0f, 84.0f};
// One pixel each way makes a 3 by 3 block, which absorbs the rounding of the computed point.
constexpr int Neighbourhood = 1;
constexpr float QuarterTurn = 90.0f;

// The needle's orange over the dark dial, after the frame's sheen: strong
// red, clearly less green, little blue. Nothing else on the dial between
// the lettering and the tick ring looks like that.
bool LooksLikeNeedle(const TScreenColor& Color) {
  constexpr unsigned MinimumRed = 150, GreenGap = 40, BlueGap = 80;
  // The gaps are added to green and blue because the levels are unsigned: subtracting a larger
  // green from red would wrap to a huge value. Red 200, green 150, blue 60 passes (200 against 190
  // and 140); with green 170 it fails against 210.
  return Color.Red >= MinimumRed && Color.Red >= Color.Green + GreenGap && Color.Red >= Color.Blue + BlueGap;
}

}  // namespace

const char* TPluginEditorFixture::PluginPath() const { return QOR_STEREO_PLUGIN; }
const char* TMonoPluginEditorFixture::PluginPath() const { return QOR_MONO_PLUGIN; }

void TPluginEditorFixture::SetUp() {
  std::string problem;
  FHost = MakeEditorTestHost(HostLeft, HostTop, HostWidth, HostHeight, problem);
  // The macro returns from SetUp, so nothing below runs without a host.
  if (!FHost) QOR_SKIP_FOR_LACK_OF(problem);
  FLibrary = std::make_unique<QorHost::PluginLibrary>(PluginPath());
  FPlugin = std::make_unique<QorHost::PluginInstance>(*FLibrary, FRecorder);
  FPlugin->Open();
  // Drops what the plug-in asked for while opening, so that a test sees only the requests made
  // after SetUp.
  FRecorder.Clear();
}

void TPluginEditorFixture::TearDown() {
  if (!FHost) return;
  // The instance goes before the library that holds its code, and both before the host is checked.
  FPlugin.reset();
  FLibrary.reset();
  EXPECT_TRUE(FHost->HostUndisturbed());
}

std::pair<intptr_t, TEditorRect> TPluginEditorFixture::EditorRect() {
  QorHost::ERect* rect = nullptr;
  const intptr_t answer = FPlugin->Dispatch(QorHost::effEditGetRect, 0, 0, &rect);
  // The pointer is still null if the plug-in supplied no rectangle; -1 on every side then marks
  // that, next to the answer.
  if (!rect) return {answer, TEditorRect{-1, -1, -1, -1}};
  return {answer, TEditorRect{rect->top, rect->left, rect->bottom, rect->right}};
}

intptr_t TPluginEditorFixture::OpenEditor(std::uintptr_t Parent) {
  return FPlugin->Dispatch(QorHost::effEditOpen, 0, 0, reinterpret_cast<void*>(Parent));
}

TWindowId TPluginEditorFixture::EditorWindow() {
  const std::vector<TWindowId> children = FHost->ChildrenOfHostWindow();
  return children.empty() ? 0 : children.front();
}

bool TPluginEditorFixture::IdleUntil(const std::function<bool()>& Done) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + seconds(3);
  // The condition is tested after at least one idle round, even if it held beforehand.
  do {
    FHost->Sync();
    Idle();
    if (Done()) return true;
    std::this_thread::sleep_for(milliseconds(2));
  } while (steady_clock::now() < deadline);
  return false;
}

void TPluginEditorFixture::IdleAWhile() {
  constexpr int Rounds = 20;
  for (int round = 0; round < Rounds; ++round) {
    FHost->Sync();
    Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void TPluginEditorFixture::Drag(int FromX, int FromY, int ToX, int ToY) {
  MovePointer(FromX, FromY);
  // The pointer has to be seen at the start before the press, and the press before the move, for
  // the editor to take this as a drag.
  IdleAWhile();
  FHost->PressButton(1, true);
  IdleAWhile();
  MovePointer(ToX, ToY);
  IdleAWhile();
  FHost->PressButton(1, false);
  IdleAWhile();
}

void TPluginEditorFixture::Click(unsigned Button, int X, int Y) {
  MovePointer(X, Y);
  IdleAWhile();
  FHost->PressButton(Button, true);
  FHost->PressButton(Button, false);
  IdleAWhile();
}

TScreenColor TPluginEditorFixture::ColorAt(const TWindowImage& Image, int X, int Y) const {
  const unsigned long pixel = Image.At(X, Y);
  return {Image.Red.Level(pixel), Image.Green.Level(pixel), Image.Blue.Level(pixel)};
}

bool TPluginEditorFixture::NeedleNear(const TWindowImage& Image, float Degrees, float Radius) const {
  const float radians = Degrees * std::numbers::pi_v<float> / 180.0f;
  // Rows grow downward, hence the minus before the cosine. At 0 degrees and radius 80 the point
  // (146.5, 41.5) rounds to (147, 42).
  const int x = static_cast<int>(std::lround(DialCenterX + Radius * std::sin(radians)));
  const int y = static_cast<int>(std::lround(DialCenterY - Radius * std::cos(radians)));
  for (int row = y - Neighbourhood; row <= y + Neighbourhood; ++row)
    for (int column = x - Neighbourhood; column <= x + Neighbourhood; ++column)
      if (column >= 0 && row >= 0 && column < Image.Width && row < Image.Height &&
          LooksLikeNeedle(ColorAt(Image, column, row)))
        return true;
  return false;
}

::testing::AssertionResult TPluginEditorFixture::NeedleAt(const TWindowImage& Image, float Degrees) const {
  // A failed read is reported as such, not as a missing needle.
  if (Image.Pixels.empty()) return ::testing::AssertionFailure() << "no image of the editor";
  for (const float radius : NeedleRadii) {
    if (!NeedleNear(Image, Degrees, radius))
      return ::testing::AssertionFailure() << "no needle at " << Degrees << " degrees, radius " << radius;
    // The sum may pass 360, as 300 + 90 = 390 does; sine and cosine repeat, so it needs no
    // wrapping.
    for (const float away : {QuarterTurn, 2 * QuarterTurn, 3 * QuarterTurn})
      if (NeedleNear(Image, Degrees + away, radius))
        return ::testing::AssertionFailure() << "needle colour at " << Degrees + away << " degrees, radius " << radius;
  }
  return ::testing::AssertionSuccess();
}

std::vector<float> TPluginEditorFixture::AutomatedPhases() const {
  std::vector<float> phases;
  for (const QorHost::HostRequest& request : FRecorder.Requests(QorHost::audioMasterAutomate))
    if (request.Index == 0) phases.push_back(request.Opt * FullTurn);
  return phases;
}
