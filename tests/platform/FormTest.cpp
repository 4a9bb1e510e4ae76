// SPDX-License-Identifier: GPL-3.0-or-later
// The form on the rig's desktop, the same cases on every window system:
// parenting, painting read back from the window system, real pointer and
// key input, invalidation, and bad or vanishing windows.
#include "tests/platform/FormProbes.h"

#include <atomic>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

// Subtracts the smaller value from the larger, because the operands are unsigned: Distance(3, 5)
// gives 2, where a plain 3 - 5 would wrap round to a huge number and fail every tolerance check.
unsigned Distance(unsigned Left, unsigned Right) { return Left > Right ? Left - Right : Right - Left; }

// Counts the form's callbacks and remembers its mouse events.
struct TRecordedMouse {
  // The numeric value of the kind indexes the name table in PrintTo, so both must keep the same
  // order.
  enum class TKind { Down, Up, Move } Kind;
  // Empty for a move, whose callback carries no button; PrintTo shows that as -1.
  std::optional<TMouseButton> Button;
  TShiftState Shift;
  int X, Y;
  friend bool operator==(const TRecordedMouse&, const TRecordedMouse&) = default;
};

// GoogleTest finds this by its name and argument type and uses it when a comparison of events
// fails. Stream bases stick, so std::dec must follow the shift state or the coordinates would
// print in hex as well.
void PrintTo(const TRecordedMouse& Event, std::ostream* Stream) {
  static const char* const kinds[] = {"down", "up", "move"};
  *Stream << kinds[static_cast<int>(Event.Kind)] << " button "
          << (Event.Button ? static_cast<int>(*Event.Button) : -1) << " shift 0x" << std::hex << int(Event.Shift)
          << std::dec << " at (" << Event.X << ", " << Event.Y << ")";
}

// Hooks itself into four events of the form. The handlers hold this object's address, so the form
// may be pumped only while the recorder lives, and a second recorder on the same form would
// replace the first.
class TRecorder : public TObject {
 public:
  explicit TRecorder(TForm& Form) {
    Form.OnPaint = {this, &TRecorder::Paint};
    Form.OnMouseDown = {this, &TRecorder::MouseDown};
    Form.OnMouseUp = {this, &TRecorder::MouseUp};
    Form.OnMouseMove = {this, &TRecorder::MouseMove};
  }
  void Paint(TObject*) { ++Paints; }
  void MouseDown(TObject*, TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    Mouse.push_back({TRecordedMouse::TKind::Down, Button, Shift, X, Y});
  }
  void MouseUp(TObject*, TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    Mouse.push_back({TRecordedMouse::TKind::Up, Button, Shift, X, Y});
  }
  void MouseMove(TObject*, TShiftState Shift, std::int32_t X, std::int32_t Y) {
    Mouse.push_back({TRecordedMouse::TKind::Move, std::nullopt, Shift, X, Y});
  }

  // Atomic, so the count stays well defined even if a paint were to run on the second thread that
  // calls Invalidate.
  std::atomic<int> Paints{0};
  // Kept in order of arrival. Tests compare the whole vector, so a surplus event fails just like a
  // wrong one.
  std::vector<TRecordedMouse> Mouse;
};


using TFormWindowTest = TFormFixture;

TEST_F(TFormWindowTest, IsABorderlessChildOfTheHostWindowOnceParented) {
  FForm.SetBorderStyle(TFormBorderStyle::bsNone);
  FForm.SetBounds(0, 0, FormWidth, FormHeight);
  EXPECT_EQ(FForm.Handle(), 0u) << "no window before a parent is given";

  FForm.SetParentWindow(FHost->ParentHandle());
  FForm.Show();
  FForm.ProcessEvents();

  ASSERT_NE(FForm.Handle(), 0u);
  EXPECT_EQ(FForm.ParentWindow(), FHost->ParentHandle());
  // Comparing the full list also proves that the form made one child window and no helper windows
  // beside it.
  EXPECT_EQ(FHost->ChildrenOfHostWindow(), std::vector<TWindowId>{FForm.Handle()});
  const TWindowGeometry geometry = FHost->GeometryOf(FForm.Handle());
  EXPECT_EQ(geometry.Left, 0);
  EXPECT_EQ(geometry.Top, 0);
  EXPECT_EQ(geometry.Width, unsigned(FormWidth));
  EXPECT_EQ(geometry.Height, unsigned(FormHeight));
  EXPECT_EQ(geometry.BorderWidth, 0u);
  EXPECT_TRUE(FHost->IsOnScreen(FForm.Handle()));

  FForm.Hide();
  // No events are pumped after Hide, so the call itself has to take the window off the screen.
  EXPECT_FALSE(FHost->IsOnScreen(FForm.Handle()));
}

TEST_F(TFormWindowTest, FollowsBoundsAndBorderStyle) {
  OpenForm();
  FForm.SetBounds(10, 20, 100, 50);
  TWindowGeometry geometry = FHost->GeometryOf(FForm.Handle());
  EXPECT_EQ(geometry.Left, 10);
  EXPECT_EQ(geometry.Top, 20);
  EXPECT_EQ(geometry.Width, 100u);
  EXPECT_EQ(geometry.Height, 50u);

  // A border lies outside the client area; the outer size stays.
  FForm.SetBorderStyle(TFormBorderStyle::bsSingle);
  // The outer width of 100 includes a border of 1 on either side, which leaves 100 - 2 * 1 = 98
  // for the window's inner width and the client area, while Width still reports 100.
  FForm.SetBounds(10, 20, 100, 50);
  geometry = FHost->GeometryOf(FForm.Handle());
  EXPECT_EQ(geometry.BorderWidth, 1u);
  EXPECT_EQ(geometry.Width, 98u);
  EXPECT_EQ(FForm.ClientWidth(), 98);
  EXPECT_EQ(FForm.Width(), 100);
}

TEST_F(TFormWindowTest, ReparentingReplacesTheWindowAndZeroRemovesIt) {
  OpenForm();
  std::string problem;
  // A second host at the same depth as the fixture's; when it cannot be made, the reason in
  // problem goes into the failure message.
  const std::unique_ptr<TEditorTestHost> otherHost = MakeEditorTestHost(0, 0, 320, 300, problem, Depth());
  ASSERT_TRUE(otherHost) << problem;
  FForm.SetParentWindow(otherHost->ParentHandle());
  EXPECT_TRUE(FHost->ChildrenOfHostWindow().empty());
  EXPECT_EQ(otherHost->ChildrenOfHostWindow(), std::vector<TWindowId>{FForm.Handle()});
  EXPECT_TRUE(otherHost->IsOnScreen(FForm.Handle())) << "a visible form stays visible in its new parent";

  // Detaches the form while the second host still exists, since otherHost is destroyed at the end
  // of this test and the fixture's form lives on.
  FForm.SetParentWindow(0);
  EXPECT_EQ(FForm.Handle(), 0u);
  EXPECT_TRUE(otherHost->ChildrenOfHostWindow().empty());
}


// Draws one block over another and works out for each pixel which of the two must show there, so
// both the placement and the clipping at the edges are checked.
TEST_P(TFormPaintTest, PaintedBlockReadsBackFromTheWindowSystem) {
  const TPlacement placement = std::get<1>(GetParam());
  const TTestBlock background(FormWidth, FormHeight);
  const TTestBlock block(FormWidth / 2, FormHeight / 2);
  OpenForm();
  // The whole area first, so that every pixel read back is known.
  FForm.Canvas().DrawPixels(background.View(), 0, 0);
  // Drawn second so that it covers the background. Parts beyond the form must be cut off without
  // shifting the rest.
  FForm.Canvas().DrawPixels(block.View(), placement.X, placement.Y);

  const TWindowImage image = FHost->ReadImage(FForm.Handle(), FormWidth, FormHeight);
  ASSERT_EQ(image.Pixels.size(), std::size_t(FormWidth) * FormHeight);
  int mismatches = 0;
  for (int y = 0; y < FormHeight; ++y) {
    for (int x = 0; x < FormWidth; ++x) {
      // Form coordinates turned into block coordinates. With the block at (-40, -25), form pixel
      // (0, 0) corresponds to block pixel (40, 25), as the first 40 columns and 25 rows fall
      // outside.
      const int blockX = x - placement.X;
      const int blockY = y - placement.Y;
      const bool inBlock = blockX >= 0 && blockY >= 0 && blockX < FormWidth / 2 && blockY < FormHeight / 2;
      const TTestBlock& source = inBlock ? block : background;
      const int sourceX = inBlock ? blockX : x;
      const int sourceY = inBlock ? blockY : y;
      const unsigned long pixel = image.At(x, y);
      // Each channel is compared as a level and within its own tolerance, since a screen may store
      // fewer bits than the source. Block pixel (10, 20) expects blue 10, green 20 and red 10 * 3
      // + 20 * 5 = 130. The filler in the fourth byte is not compared.
      const bool same = Distance(image.Red.Level(pixel), source.Red(sourceX, sourceY)) <= image.Red.Tolerance() &&
                        Distance(image.Green.Level(pixel), source.Green(sourceX, sourceY)) <= image.Green.Tolerance() &&
                        Distance(image.Blue.Level(pixel), source.Blue(sourceX, sourceY)) <= image.Blue.Tolerance();
      // Only the first three wrong pixels are described, to keep a badly failed case readable; the
      // count goes on and is checked after the loops.
      if (!same && ++mismatches <= 3) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is 0x" << std::hex << pixel;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// One depth combined with three placements gives three cases, each named after its depth and
// placement.
INSTANTIATE_TEST_SUITE_P(UsualDepth, TFormPaintTest,
                         ::testing::Combine(::testing::Values(UsualScreenDepth), BlockPlacements()),
                         PaintCaseName);

TEST_F(TFormWindowTest, InvalidationPaintsOnceAtTheNextPump) {
  TRecorder recorder(FForm);
  OpenForm();
  ASSERT_TRUE(PumpUntil(FForm, *FHost, [&] { return recorder.Paints > 0; })) << "a new window paints";
  // Lets further paints caused by opening the window run out, or they would be counted as results
  // of the invalidations below.
  PumpAWhile(FForm, *FHost);
  const int paintsBefore = recorder.Paints;

  // Invalidation comes from any thread and only marks the form.
  std::thread([&] {
    // Two calls here and one on the test's own thread must merge into a single paint. The join
    // ensures that both have finished before the count is read.
    FForm.Invalidate();
    FForm.Invalidate();
  }).join();
  FForm.Invalidate();
  EXPECT_EQ(recorder.Paints, paintsBefore) << "painting waits for the pump";
  FForm.ProcessEvents();
  EXPECT_EQ(recorder.Paints, paintsBefore + 1);
  FForm.ProcessEvents();
  EXPECT_EQ(recorder.Paints, paintsBefore + 1) << "nothing left to paint";
}

TEST_F(TFormWindowTest, HiddenFormKeepsItsInvalidationUntilShown) {
  TRecorder recorder(FForm);
  OpenForm();
  PumpAWhile(FForm, *FHost);
  FForm.Hide();
  // Read after Hide, so that paints from opening the form do not count.
  const int paintsBefore = recorder.Paints;
  FForm.Invalidate();
  PumpAWhile(FForm, *FHost);
  EXPECT_EQ(recorder.Paints, paintsBefore);
  FForm.Show();
  EXPECT_TRUE(PumpUntil(FForm, *FHost, [&] { return recorder.Paints > paintsBefore; }));
}

TEST_F(TFormWindowTest, ExposeRepaintsWithoutInvalidation) {
  TRecorder recorder(FForm);
  OpenForm();
  PumpAWhile(FForm, *FHost);
  const int paintsBefore = recorder.Paints;
  // The request goes through the window system and Invalidate is never called, so a new paint can
  // only come from the form's handling of the expose.
  FHost->RequestExpose(FForm.Handle());
  EXPECT_TRUE(PumpUntil(FForm, *FHost, [&] { return recorder.Paints > paintsBefore; }));
}

// One step of the user at the pointer or keyboard, and what the form must report.
struct TUserStep {
  // The action decides which other fields are read: X and Y for a move, Button for the two button
  // actions, Key for the two key actions.
  enum class TAction { Move, ButtonDown, ButtonUp, KeyDown, KeyUp } Action;
  int X = 0, Y = 0;     // client coordinates of a move
  unsigned Button = 0;  // X button number
  TModifierKey Key = TModifierKey::Shift;
  // Empty means that the step must produce no mouse event at all, not that the outcome is ignored.
  std::optional<TRecordedMouse> Expected;
};

TUserStep MoveTo(int X, int Y, TShiftState Shift) {
  return {TUserStep::TAction::Move, X, Y, 0, {}, TRecordedMouse{TRecordedMouse::TKind::Move, {}, Shift, X, Y}};
}
// A button step has no position of its own, so the expected event must repeat the coordinates of
// the latest move.
TUserStep Press(unsigned Button, std::optional<TRecordedMouse> Expected) {
  return {TUserStep::TAction::ButtonDown, 0, 0, Button, {}, Expected};
}
TUserStep Release(unsigned Button, std::optional<TRecordedMouse> Expected) {
  return {TUserStep::TAction::ButtonUp, 0, 0, Button, {}, Expected};
}
// Modifier keys raise no mouse event themselves; they show up in the shift state of the events
// that follow.
TUserStep Hold(TModifierKey Key) { return {TUserStep::TAction::KeyDown, 0, 0, 0, Key, std::nullopt}; }
TUserStep Let(TModifierKey Key) { return {TUserStep::TAction::KeyUp, 0, 0, 0, Key, std::nullopt}; }
TRecordedMouse Down(TMouseButton Button, TShiftState Shift, int X, int Y) {
  return {TRecordedMouse::TKind::Down, Button, Shift, X, Y};
}
TRecordedMouse Up(TMouseButton Button, TShiftState Shift, int X, int Y) {
  return {TRecordedMouse::TKind::Up, Button, Shift, X, Y};
}

TEST_F(TFormWindowTest, MouseEventsCarryButtonAndKeyStates) {
  using enum TMouseButton;
  using enum TModifierKey;
  constexpr unsigned Left = LeftButton, Middle = MiddleButton, Right = RightButton;
  // The steps depend on each other, because pointer position, held buttons and held keys carry
  // over. Shift pressed after the left button makes the next move report ssLeft | ssShift; once
  // Shift is let go, the release reports 0 at (30, 20), where that move ended. Whatever a step
  // presses, a later one must release.
  const std::vector<TUserStep> steps = {
      MoveTo(30, 40, 0),
      // A press reports the pressed button already held, a release no longer held.
      Press(Left, Down(mbLeft, ssLeft, 30, 40)),
      MoveTo(30, 30, ssLeft),
      Hold(Shift),
      MoveTo(30, 20, ssLeft | ssShift),
      Let(Shift),
      Release(Left, Up(mbLeft, 0, 30, 20)),
      Hold(Control),
      Press(Right, Down(mbRight, ssCtrl | ssRight, 30, 20)),
      Release(Right, Up(mbRight, ssCtrl, 30, 20)),
      Let(Control),
      Hold(Alt),
      Press(Middle, Down(mbMiddle, ssAlt | ssMiddle, 30, 20)),
      Release(Middle, Up(mbMiddle, ssAlt, 30, 20)),
      Let(Alt),
      // The wheel is no click.
      Press(WheelUp, std::nullopt),
      Release(WheelUp, std::nullopt),
      MoveTo(200, 100, 0),
  };

  TRecorder recorder(FForm);
  OpenForm();
  PumpAWhile(FForm, *FHost);
  for (std::size_t index = 0; index < steps.size(); ++index) {
    SCOPED_TRACE("step " + std::to_string(index));
    const TUserStep& step = steps[index];
    recorder.Mouse.clear();
    switch (step.Action) {
      // The pointer moves in screen coordinates, so the host's position is added to the client
      // coordinates of the step.
      case TUserStep::TAction::Move: FHost->MovePointer(HostLeft + step.X, HostTop + step.Y); break;
      case TUserStep::TAction::ButtonDown: FHost->PressButton(step.Button, true); break;
      case TUserStep::TAction::ButtonUp: FHost->PressButton(step.Button, false); break;
      case TUserStep::TAction::KeyDown: FHost->PressKey(step.Key, true); break;
      case TUserStep::TAction::KeyUp: FHost->PressKey(step.Key, false); break;
    }
    if (step.Expected) {
      ASSERT_TRUE(PumpUntil(FForm, *FHost, [&] { return !recorder.Mouse.empty(); }));
      // Pumps on after the first event has arrived, so that an unwanted second one would still
      // reach the comparison.
      PumpAWhile(FForm, *FHost);
      EXPECT_EQ(recorder.Mouse, std::vector<TRecordedMouse>{*step.Expected});
    } else {
      // Silence cannot be waited for, so the form gets some time in which a stray event could turn
      // up.
      PumpAWhile(FForm, *FHost);
      EXPECT_TRUE(recorder.Mouse.empty());
    }
  }
}

TEST_F(TFormWindowTest, CursorPositionInScreenAndClientCoordinates) {
  OpenForm();
  FForm.SetBounds(10, 5, FormWidth, FormHeight);
  FHost->MovePointer(100, 90);
  EXPECT_EQ(FForm.CursorPos(), (TPoint{100, 90}));
  // Both offsets come off: the host's place on the screen and the form's (10, 5) inside the host.
  EXPECT_EQ(FForm.ScreenToClient(FForm.CursorPos()), (TPoint{100 - HostLeft - 10, 90 - HostTop - 5}));
}

TEST_F(TFormWindowTest, ParentThatIsNoWindowLeavesTheFormWithoutWindowOrConnection) {
  const TWindowId missing = FHost->DestroyedWindowId();
  // Taken before the failed attempt, so that anything the attempt leaves open shows as a
  // difference afterwards.
  const TResourceCounts before = FHost->ProcessResources();
  EXPECT_THROW(FForm.SetParentWindow(missing), EFormError);
  EXPECT_EQ(FForm.Handle(), 0u);
  EXPECT_EQ(FForm.ParentWindow(), 0u);
  EXPECT_EQ(FHost->ProcessResources(), before) << "the form's display connection is closed again";

  // The form is still usable with a real parent.
  OpenForm();
  EXPECT_NE(FForm.Handle(), 0u);
}

TEST_F(TFormWindowTest, WithoutWindowEveryOperationIsHarmless) {
  TRecorder recorder(FForm);
  FForm.Show();
  FForm.SetBounds(1, 2, 3, 4);
  FForm.Invalidate();
  FForm.ProcessEvents();
  // The temporary block lives until the end of the full statement, which keeps the pixel pointer
  // in its view valid during the call.
  FForm.Canvas().DrawPixels(TTestBlock(4, 4).View(), 0, 0);
  EXPECT_EQ(FForm.CursorPos(), TPoint{});
  // With no window there is no origin to subtract, so the point comes back unchanged.
  EXPECT_EQ(FForm.ScreenToClient({5, 6}), (TPoint{5, 6}));
  EXPECT_EQ(recorder.Paints, 0);
}

TEST_F(TFormWindowTest, HostDestroyingItsWindowFirstIsSurvived) {
  const TTestBlock block(FormWidth, FormHeight);
  TBlockPainter painter(FForm, block, 0, 0);
  OpenForm();
  // From here on there is little to compare: the test passes when none of the calls throws or ends
  // the process.
  FHost->DestroyHostWindow();
  // Every call now meets a window that is gone; the errors stay with the form.
  FForm.Invalidate();
  FForm.ProcessEvents();
  FForm.SetBounds(1, 1, 20, 20);
  FForm.Hide();
  FForm.SetParentWindow(0);
}

TEST_F(TFormWindowTest, OpeningAndClosingLeavesNoConnectionOrWindowBehind) {
  const TTestBlock block(FormWidth, FormHeight);
  // Each round builds its own form and lets it go at the closing brace, so one call covers a full
  // life from parenting to destruction.
  const auto cycle = [&] {
    TForm form;
    TBlockPainter painter(form, block, 0, 0);
    form.SetBorderStyle(TFormBorderStyle::bsNone);
    form.SetBounds(0, 0, FormWidth, FormHeight);
    form.SetParentWindow(FHost->ParentHandle());
    form.Show();
    form.ProcessEvents();
    FHost->Sync();
  };
  // Windows keeps the device contexts it made for the first paints.
  constexpr int WarmUpCycles = 5;
  // Resources that are made once and then kept have to exist before the baseline is taken, or they
  // would look like leaks.
  for (int warmUp = 0; warmUp < WarmUpCycles; ++warmUp) cycle();
  const TResourceCounts before = FHost->ProcessResources();
  // Many rounds make even a small loss visible: one window left behind per round would add up to
  // 100.
  constexpr int Cycles = 100;
  for (int round = 0; round < Cycles; ++round) cycle();
  FHost->Sync();
  EXPECT_EQ(FHost->ProcessResources(), before);
  EXPECT_TRUE(FHost->ChildrenOfHostWindow().empty());
}

// Callbacks belong to the plug-in; whatever they throw stays inside the form.
class TThrowingCallbacks : public TObject {
 public:
  explicit TThrowingCallbacks(TForm& Form) {
    Form.OnCreate = {this, &TThrowingCallbacks::Fail};
    Form.OnPaint = {this, &TThrowingCallbacks::Fail};
    Form.OnShow = {this, &TThrowingCallbacks::Fail};
    Form.OnMouseMove = {this, &TThrowingCallbacks::FailMove};
  }
  void Fail(TObject*) {
    // Counted before the throw, so that a failed call is still seen by the test.
    ++Calls;
    throw std::runtime_error("callback failed");
  }
  void FailMove(TObject* Sender, TShiftState, std::int32_t, std::int32_t) { Fail(Sender); }
  int Calls = 0;
};

TEST_F(TFormWindowTest, ExceptionsOfCallbacksStayInsideTheForm) {
  TThrowingCallbacks callbacks(FForm);
  // Called by hand because the fixture's form was constructed before OnCreate was assigned.
  FForm.AfterConstruction();
  OpenForm();
  FHost->MovePointer(HostLeft + 5, HostTop + 5);
  EXPECT_TRUE(PumpUntil(FForm, *FHost, [&] { return callbacks.Calls >= 4; }))
      << "create, show, paint and move all ran";
}

// The destruction step runs the callback once, also when called twice.
class TLifeRecorder : public TForm {
 public:
  // The counters belong to the caller, so they can still be read after the form is gone.
  TLifeRecorder(int& Created, int& Destroyed) : FCreated(Created), FDestroyed(Destroyed) {
    OnCreate = {this, &TLifeRecorder::Created};
    OnDestroy = {this, &TLifeRecorder::Destroyed};
  }
  void Created(TObject*) { ++FCreated; }
  void Destroyed(TObject*) { ++FDestroyed; }

 private:
  int& FCreated;
  int& FDestroyed;
};

TEST(TFormLifeTest, MakeFormRunsCreationAndDestructionStepsOnce) {
  int created = 0, destroyed = 0;
  {
    auto form = MakeForm<TLifeRecorder>(created, destroyed);
    EXPECT_EQ(created, 1);
    // Runs the destruction step early; the count must then still be 1 after the form itself has
    // gone out of scope.
    form->BeforeDestruction();
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 1);
}

// Forwarded keys go to the form itself; a failing handler stays inside.
class TKeyRecorder : public TObject {
 public:
  explicit TKeyRecorder(TForm& Form) {
    Form.OnKeyDown = {this, &TKeyRecorder::Down};
    Form.OnKeyPress = {this, &TKeyRecorder::Character};
    Form.OnKeyUp = {this, &TKeyRecorder::Up};
  }
  void Down(TObject*, std::uint16_t Key, TShiftState Shift) {
    Keys += "down " + std::to_string(Key) + "/" + std::to_string(Shift) + ";";
  }
  void Character(TObject*, char Key) { Keys += std::string("char ") + Key + ";"; }
  // Throws without recording anything, which is why the expected text in the test ends with the
  // character.
  void Up(TObject*, std::uint16_t, TShiftState) { throw std::runtime_error("key handler failed"); }
  std::string Keys;
};

TEST(TFormKeyTest, ForwardedKeysReachTheFormAndFailuresStayInside) {
  TForm form;
  TKeyRecorder recorder(form);
  // The form has no window here, so the handlers are reached by the direct calls alone. Key 65
  // with ssShift is recorded as "down 65/1;".
  form.KeyDown(65, ssShift);
  form.KeyCharacter('A');
  EXPECT_NO_THROW(form.KeyUp(65, 0));
  EXPECT_EQ(recorder.Keys, "down 65/1;char A;");
}


}  // namespace
