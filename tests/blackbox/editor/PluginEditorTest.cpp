// SPDX-License-Identifier: GPL-3.0-or-later
// The phase rotator's editor through the built libraries, the same cases on
// every window system: the test host opens it in a window of its own, idles
// it, reads its pixels back from the window system and plays the user with
// real pointer and key input (XTest on a virtual X server; SendInput under
// Wine).
#include "tests/blackbox/editor/EditorPoints.h"
#include "tests/support/PluginEditorFixture.h"

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

namespace {

// Reads the image until it shows what is expected, without idling the plug-in.
template <typename TCondition>
bool ImageSoonShows(TCondition Shows) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + seconds(2);
  do {
    if (Shows()) return true;
    std::this_thread::sleep_for(milliseconds(5));
  } while (steady_clock::now() < deadline);
  return false;
}

class TEditorHosting : public TPluginEditorFixture {
 protected:
  // What the user's input is waited for by: the parameter has arrived at the
  // angle and the needle shows it.
  bool TurnedTo(float Degrees) {
    return std::abs(Phase() - Degrees) <= AngleTolerance && NeedleAt(EditorImage(), Degrees);
  }
  // Idles until the editor has turned to the angle, or time runs out.
  bool IdleUntilTurnedTo(float Degrees) {
    return IdleUntil([&] { return TurnedTo(Degrees); });
  }
};

TEST_F(TEditorHosting, RectangleIsTheDefaultUntilTheEditorIsOpen) {
  EXPECT_EQ(EditorRect(), std::make_pair(intptr_t{0}, TEditorRect{0, 0, 32, 64}));
  ASSERT_EQ(OpenEditor(), 1);
  EXPECT_EQ(EditorRect(), std::make_pair(intptr_t{1}, TEditorRect{0, 0, 256, 302}));
  const TWindowGeometry geometry = FHost->GeometryOf(EditorWindow());
  EXPECT_EQ(geometry.Left, 0);
  EXPECT_EQ(geometry.Top, 0);
  EXPECT_EQ(geometry.Width, 302u);
  EXPECT_EQ(geometry.Height, 256u);
  EXPECT_EQ(geometry.BorderWidth, 0u);
  EXPECT_TRUE(FHost->IsOnScreen(EditorWindow()));
  EXPECT_EQ(FPlugin->Dispatch(QorHost::effEditGetRect), 0) << "no place for the rectangle";
}

TEST_F(TEditorHosting, NullWindowOpensNothing) {
  EXPECT_EQ(OpenEditor(0), 0);
  EXPECT_EQ(EditorWindow(), 0u);
  EXPECT_EQ(EditorRect().first, 0);
}

TEST_F(TEditorHosting, ParentThatIsNoWindowOpensNothing) {
  EXPECT_EQ(OpenEditor(FHost->DestroyedWindowId()), 0);
  // Nothing is to appear: idled a while for a window that must not come.
  IdleAWhile();
  EXPECT_EQ(EditorWindow(), 0u);
  EXPECT_EQ(EditorRect().first, 0) << "no editor is open";
  EXPECT_EQ(CloseEditor(), 0);
  ASSERT_EQ(OpenEditor(), 1) << "a good window afterwards works";
}

TEST_F(TEditorHosting, NeedleShowsTheModulesAngle) {
  ASSERT_EQ(OpenEditor(), 1);
  // Opening paints at once, without waiting for the host's first idle.
  EXPECT_TRUE(ImageSoonShows([&] { return NeedleAt(EditorImage(), InitialPhase); }));
  for (const float angle : {0.0f, 45.0f, 90.0f, 270.0f}) {
    SCOPED_TRACE(angle);
    SetPhase(angle);
    Idle();
    EXPECT_TRUE(ImageSoonShows([&] { return NeedleAt(EditorImage(), angle); })) << NeedleAt(EditorImage(), angle);
  }
}

TEST_F(TEditorHosting, ExposeRepaintsTheKeptPicture) {
  ASSERT_EQ(OpenEditor(), 1);
  SetPhase(90.0f);
  ASSERT_TRUE(IdleUntilTurnedTo(90.0f));
  FHost->RequestExpose(EditorWindow());
  // The expose changes nothing to be seen unless its repaint breaks the picture.
  IdleAWhile();
  EXPECT_TRUE(NeedleAt(EditorImage(), 90.0f));
}

struct TDragCase {
  const char* Name;
  unsigned Button;
  bool Shift;
  float StartPhase;
  int Upwards;
  float ExpectedPhase;
};

void PrintTo(const TDragCase& Drag, std::ostream* Stream) { *Stream << Drag.Name; }

class TDialDrag : public TEditorHosting, public ::testing::WithParamInterface<TDragCase> {};

TEST_P(TDialDrag, VerticalMovementTurnsTheDialAndAutomates) {
  const TDragCase& drag = GetParam();
  SetPhase(drag.StartPhase);
  ASSERT_EQ(OpenEditor(), 1);
  FRecorder.Clear();
  if (drag.Shift) FHost->PressKey(TModifierKey::Shift, true);
  MovePointer(DialX + 5, DialY + 5);
  IdleAWhile();
  MovePointer(DialX, DialY);
  IdleAWhile();
  FHost->PressButton(drag.Button, true);
  IdleAWhile();
  MovePointer(DialX + 3, DialY - drag.Upwards);
  IdleAWhile();
  FHost->PressButton(drag.Button, false);
  if (drag.Shift) FHost->PressKey(TModifierKey::Shift, false);
  if (drag.ExpectedPhase == drag.StartPhase) {
    // Nothing turns: no change to wait for.
    IdleAWhile();
  } else {
    EXPECT_TRUE(IdleUntilTurnedTo(drag.ExpectedPhase));
  }

  EXPECT_NEAR(Phase(), drag.ExpectedPhase, AngleTolerance);
  const std::vector<float> automated = AutomatedPhases();
  if (drag.ExpectedPhase == drag.StartPhase) {
    EXPECT_TRUE(automated.empty());
  } else {
    ASSERT_FALSE(automated.empty()) << "the host hears of the turn";
    EXPECT_NEAR(automated.back(), drag.ExpectedPhase, AngleTolerance);
  }
  EXPECT_TRUE(NeedleAt(EditorImage(), drag.ExpectedPhase));
}

INSTANTIATE_TEST_SUITE_P(
    Drags, TDialDrag,
    ::testing::Values(TDragCase{"UpTenPixels", LeftButton, false, 45.0f, 10, 53.0f},
                      TDragCase{"UpTenPixelsWithShift", LeftButton, true, 45.0f, 10, 47.0f},
                      TDragCase{"DownPastZero", LeftButton, false, 3.0f, -10, 355.0f},
                      TDragCase{"RightButtonOnly", RightButton, false, 45.0f, 10, 45.0f},
                      // The press holds the pointer: the drag goes on above the host's window.
                      TDragCase{"UpOutOfTheWindow", LeftButton, false, 45.0f, 220, 221.0f}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TEditorHosting, MovingWithoutAButtonOnlyRecordsThePosition) {
  ASSERT_EQ(OpenEditor(), 1);
  MovePointer(DialX, DialY + 40);
  IdleAWhile();
  MovePointer(DialX, DialY);
  IdleAWhile();
  FHost->PressButton(LeftButton, true);
  IdleAWhile();
  MovePointer(DialX, DialY - 5);
  FHost->PressButton(LeftButton, false);
  EXPECT_TRUE(IdleUntilTurnedTo(InitialPhase + 4.0f));
  EXPECT_NEAR(Phase(), InitialPhase + 4.0f, AngleTolerance);
}

TEST_F(TEditorHosting, FirstDragOfAnEditorOpenedUnderThePointerStartsWhereTheButtonWentDown) {
  // The form sees no movement before the press.
  MovePointer(DialX, DialY);
  ASSERT_EQ(OpenEditor(), 1);
  IdleAWhile();
  FHost->PressButton(LeftButton, true);
  IdleAWhile();
  MovePointer(DialX, DialY - 10);
  FHost->PressButton(LeftButton, false);
  EXPECT_TRUE(IdleUntilTurnedTo(InitialPhase + 8.0f));
  EXPECT_NEAR(Phase(), InitialPhase + 8.0f, AngleTolerance);
}

TEST_F(TEditorHosting, ControlWithRightButtonResetsAndAutomates) {
  ASSERT_EQ(OpenEditor(), 1);
  FRecorder.Clear();
  FHost->PressKey(TModifierKey::Control, true);
  Click(LeftButton, DialX, DialY);
  EXPECT_NEAR(Phase(), InitialPhase, AngleTolerance) << "Ctrl with the left button does nothing special";
  Click(RightButton, DialX, DialY);
  FHost->PressKey(TModifierKey::Control, false);
  EXPECT_TRUE(IdleUntilTurnedTo(0.0f));
  EXPECT_EQ(Phase(), 0.0f);
  EXPECT_EQ(AutomatedPhases(), std::vector<float>{0.0f});
  EXPECT_TRUE(NeedleAt(EditorImage(), 0.0f));
}

struct TFullTurnCase {
  const char* Name;
  float DialBefore;
};

void PrintTo(const TFullTurnCase& Case, std::ostream* Stream) { *Stream << Case.Name; }

const auto kFullTurnCases = ::testing::Values(TFullTurnCase{"DialElsewhere", InitialPhase},
                                              TFullTurnCase{"DialAtZero", 0.0f});

class TFullTurnFromTheEditorThread : public TEditorHosting,
                                     public ::testing::WithParamInterface<TFullTurnCase> {};

// Also when the dial already shows 0, and so sees no turn, the host hears of the 0.
TEST_P(TFullTurnFromTheEditorThread, IsWrittenBackAsZeroAtOnce) {
  SetPhase(GetParam().DialBefore);
  ASSERT_EQ(OpenEditor(), 1);
  ASSERT_TRUE(IdleUntilTurnedTo(GetParam().DialBefore));
  FRecorder.Clear();
  SetPhase(FullTurn);
  EXPECT_EQ(Phase(), 0.0f) << "the host reads what the dial shows";
  EXPECT_EQ(FPlugin->ParameterDisplay(0), "0");
  EXPECT_EQ(AutomatedPhases(), std::vector<float>{0.0f});
  // Switching away and back applies what the program holds.
  FPlugin->Dispatch(QorHost::effSetProgram, 0, 1);
  FPlugin->Dispatch(QorHost::effSetProgram, 0, 0);
  EXPECT_EQ(Phase(), 0.0f);
  Idle();
  EXPECT_TRUE(ImageSoonShows([&] { return NeedleAt(EditorImage(), 0.0f); }));
}

INSTANTIATE_TEST_SUITE_P(Dials, TFullTurnFromTheEditorThread, kFullTurnCases,
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TEditorHosting, WithoutTheEditorAFullTurnStaysAsTheHostSetIt) {
  SetPhase(FullTurn);
  EXPECT_EQ(Phase(), FullTurn);
  EXPECT_TRUE(AutomatedPhases().empty());
}

// Hosts commonly automate from their audio thread while the GUI thread
// opens, idles and closes the editor: the other thread must never reach the
// form, which the GUI thread may free at any moment.
TEST_F(TEditorHosting, WritesFromAnotherThreadWhileTheEditorComesAndGoes) {
  constexpr int Cycles = 200;
  constexpr int Angles = 360;
  constexpr float LastAngle = 90.0f;
  std::atomic<bool> done = false;
  std::thread writer([&] {
    // Every other value a full turn, which the dial writes back.
    for (int step = 0; !done.load(); ++step)
      SetPhase(step % 2 == 0 ? FullTurn : static_cast<float>(step % Angles));
    SetPhase(LastAngle);
  });
  bool opened = true;
  for (int cycle = 0; cycle < Cycles && opened; ++cycle) {
    opened = OpenEditor() == 1;
    Idle();
    Idle();
    CloseEditor();
  }
  done.store(true);
  writer.join();
  ASSERT_TRUE(opened);
  ASSERT_EQ(OpenEditor(), 1);
  EXPECT_TRUE(IdleUntilTurnedTo(LastAngle));
  EXPECT_EQ(Phase(), LastAngle);
}

class TFullTurnFromAnotherThread : public TEditorHosting,
                                   public ::testing::WithParamInterface<TFullTurnCase> {};

// Off the editor's thread the dial cannot write 360 back as 0 at once: the
// next idle does, also when the dial already shows 0 and so sees no turn.
TEST_P(TFullTurnFromAnotherThread, IsWrittenBackAsZeroAtTheNextIdle) {
  SetPhase(GetParam().DialBefore);
  ASSERT_EQ(OpenEditor(), 1);
  ASSERT_TRUE(IdleUntilTurnedTo(GetParam().DialBefore));
  FRecorder.Clear();
  std::thread([&] { SetPhase(FullTurn); }).join();
  EXPECT_TRUE(AutomatedPhases().empty()) << "only the editor's thread writes back";
  Idle();
  EXPECT_EQ(Phase(), 0.0f) << "the host reads what the dial shows";
  EXPECT_EQ(FPlugin->ParameterDisplay(0), "0");
  EXPECT_EQ(AutomatedPhases(), std::vector<float>{0.0f});
  EXPECT_TRUE(ImageSoonShows([&] { return NeedleAt(EditorImage(), 0.0f); })) << NeedleAt(EditorImage(), 0.0f);
  // The program keeps the written-back angle.
  FPlugin->Dispatch(QorHost::effSetProgram, 0, 1);
  FPlugin->Dispatch(QorHost::effSetProgram, 0, 0);
  EXPECT_EQ(Phase(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Dials, TFullTurnFromAnotherThread, kFullTurnCases,
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TEditorHosting, KeyRequestsAreNotTaken) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "editor open" : "no editor");
    if (open) {
      ASSERT_EQ(OpenEditor(), 1);
    }
    EXPECT_EQ(FPlugin->Dispatch(QorHost::effEditKeyDown, 'a', 0, nullptr, 0.0f), -1);
    EXPECT_EQ(FPlugin->Dispatch(QorHost::effEditKeyUp, 'a', 0, nullptr, 0.0f), -1);
    EXPECT_EQ(FPlugin->Dispatch(QorHost::effEditKeyDown, 0, 11, nullptr, 1.0f), -1);
  }
}

TEST_F(TEditorHosting, CloseFreesTheEditorAndASecondOpenWorks) {
  ASSERT_EQ(OpenEditor(), 1);
  EXPECT_EQ(CloseEditor(), 0);
  EXPECT_EQ(EditorWindow(), 0u);
  EXPECT_EQ(EditorRect().first, 0);
  Idle();
  SetPhase(90.0f);
  Idle();
  ASSERT_EQ(OpenEditor(), 1);
  EXPECT_TRUE(ImageSoonShows([&] { return NeedleAt(EditorImage(), 90.0f); }));
}

// The editor's window goes with the host's, before the close request.
TEST_F(TEditorHosting, HostWindowGoneBeforeCloseIsHarmless) {
  ASSERT_EQ(OpenEditor(), 1);
  ASSERT_TRUE(IdleUntilTurnedTo(InitialPhase));
  const TResourceCounts before = FHost->ProcessResources();
  FHost->DestroyHostWindow();
  // With the windows gone nothing shows: idling must merely survive it.
  IdleAWhile();
  SetPhase(90.0f);
  IdleAWhile();
  EXPECT_EQ(CloseEditor(), 0);
  EXPECT_EQ(EditorRect().first, 0) << "no editor is open";
  for (const auto& [name, count] : FHost->ProcessResources()) {
    EXPECT_LE(count, before.at(name)) << name;
  }
}

TEST_F(TEditorHosting, ManyOpenIdleCloseCyclesLeaveNothingBehind) {
  const auto cycle = [&] {
    ASSERT_EQ(OpenEditor(), 1);
    Idle();
    FHost->Sync();
    Idle();
    ASSERT_EQ(CloseEditor(), 0);
    FHost->Sync();
  };
  // The first cycles may make what the process keeps for good: Xlib's
  // locale tables, the device contexts Windows caches for painting.
  constexpr int WarmUpCycles = 5;
  for (int warmUp = 0; warmUp < WarmUpCycles; ++warmUp) cycle();
  const TResourceCounts before = FHost->ProcessResources();
  constexpr int Cycles = 100;
  for (int round = 0; round < Cycles && !HasFatalFailure(); ++round) cycle();
  const TResourceCounts after = FHost->ProcessResources();
  EXPECT_EQ(after, before) << "every connection, window and drawing object was released";
  EXPECT_TRUE(FHost->ChildrenOfHostWindow().empty()) << "every window was destroyed";
  RecordProperty("ResourcesBefore", ::testing::PrintToString(before));
  RecordProperty("ResourcesAfter", ::testing::PrintToString(after));
}

TEST_F(TEditorHosting, ClosingThePluginWithItsEditorOpenFreesTheEditor) {
  ASSERT_EQ(OpenEditor(), 1);
  Idle();
  FPlugin->Close();
  EXPECT_TRUE(FHost->ChildrenOfHostWindow().empty());
}

}  // namespace
