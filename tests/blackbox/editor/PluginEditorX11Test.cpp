// SPDX-License-Identifier: GPL-3.0-or-later
// The phase rotator's editor on X11 alone: the maker's page through the
// desktop's opener, and the X server going away under the editor.
#include "tests/blackbox/editor/EditorPoints.h"
#include "tests/support/PluginEditorFixture.h"
#include "tests/support/SkipForLackOf.h"
#include "tests/support/StandInOpener.h"
#include "tests/support/X11Rig.h"
#include "tests/support/X11TestHost.h"

#include <chrono>
#include <thread>

namespace {

using TEditorLinks = TPluginEditorFixture;

TEST_F(TEditorLinks, LetteringOpensTheMakersPageWithoutResetting) {
  TStandInOpener opener;
  ASSERT_EQ(OpenEditor(), 1);
  FHost->PressKey(TModifierKey::Control, true);
  Click(RightButton, TitleLinkX, TitleLinkY);
  FHost->PressKey(TModifierKey::Control, false);
  EXPECT_EQ(opener.WaitForRecord(), std::string("1\n") + SORVANTA_PHASE_WEB_ADDRESS + "\n");
  EXPECT_NEAR(Phase(), InitialPhase, AngleTolerance);
}

TEST_F(TEditorLinks, MakersNameBelowTheDialIsALinkToo) {
  TStandInOpener opener;
  ASSERT_EQ(OpenEditor(), 1);
  Click(LeftButton, MakerLinkX, MakerLinkY);
  EXPECT_EQ(opener.WaitForRecord(), std::string("1\n") + SORVANTA_PHASE_WEB_ADDRESS + "\n");
}

// The page opens on a click, a press and release that stay within a few
// pixels; a press on the lettering that becomes a drag turns the dial.
TEST_F(TEditorLinks, LetteringOpensOnAClickNotOnADrag) {
  TStandInOpener opener;
  ASSERT_EQ(OpenEditor(), 1);
  constexpr int DragPixels = 40;
  constexpr float DegreesPerPixel = 0.8f;
  Drag(TitleLinkX, TitleLinkY, TitleLinkX, TitleLinkY - DragPixels);
  EXPECT_NEAR(Phase(), InitialPhase + DragPixels * DegreesPerPixel, AngleTolerance);
  // Away and back to where it started, released there: still a drag.
  MovePointer(TitleLinkX, TitleLinkY);
  IdleAWhile();
  FHost->PressButton(LeftButton, true);
  for (const int Y : {TitleLinkY - DragPixels, TitleLinkY}) {
    IdleAWhile();
    MovePointer(TitleLinkX, Y);
  }
  IdleAWhile();
  FHost->PressButton(LeftButton, false);
  IdleAWhile();
  EXPECT_NEAR(Phase(), InitialPhase + DragPixels * DegreesPerPixel, AngleTolerance);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(opener.Ran()) << "a drag opened the page";

  constexpr int Jitter = 2;
  MovePointer(MakerLinkX, MakerLinkY);
  IdleAWhile();
  FHost->PressButton(LeftButton, true);
  IdleAWhile();
  EXPECT_FALSE(opener.Ran()) << "the press alone opened the page";
  MovePointer(MakerLinkX + Jitter, MakerLinkY - Jitter);
  IdleAWhile();
  FHost->PressButton(LeftButton, false);
  IdleAWhile();
  EXPECT_EQ(opener.WaitForRecord(), std::string("1\n") + SORVANTA_PHASE_WEB_ADDRESS + "\n");
}

TEST(TEditorServerLoss, ServerGoingAwayNeitherCrashesNorHangsTheHost) {
  TXvfbServer server(24);
  if (!server.Running()) QOR_SKIP_FOR_LACK_OF("No virtual X server: " + server.Problem());
  UseServer(server);
  {
    TX11TestHost host(server.DisplayName(), 0, 0, 320, 300);
    ASSERT_TRUE(host.Connected());
    THostErrorHandlers hostHandlers;
    QorHost::RecordingHost recorder;
    const QorHost::PluginLibrary library(QOR_STEREO_PLUGIN);
    QorHost::PluginInstance plugin(library, recorder);
    plugin.Open();
    ASSERT_EQ(plugin.Dispatch(QorHost::effEditOpen, 0, 0, reinterpret_cast<void*>(host.ParentHandle())), 1);
    server.Kill();
    plugin.SetParameter(0, 0.5f);
    for (int call = 0; call < 3; ++call) plugin.Dispatch(QorHost::effEditIdle);
    EXPECT_EQ(plugin.Dispatch(QorHost::effEditClose), 0);
    EXPECT_TRUE(hostHandlers.StillInstalled());
    EXPECT_EQ(hostHandlers.Calls(), 0) << "the loss of the editor's connection reached the host's handler";
  }
  UseServer(SharedServer(24));
}

using TMonoEditor = TMonoPluginEditorFixture;

TEST_F(TMonoEditor, LetteringIsNoLink) {
  TStandInOpener opener;
  ASSERT_EQ(OpenEditor(), 1);
  EXPECT_EQ(EditorRect(), std::make_pair(intptr_t{1}, TEditorRect{0, 0, 256, 302}));
  Click(LeftButton, MakerLinkX, MakerLinkY);
  FHost->PressKey(TModifierKey::Control, true);
  Click(RightButton, TitleLinkX, TitleLinkY);
  FHost->PressKey(TModifierKey::Control, false);
  EXPECT_TRUE(IdleUntil([&] { return Phase() == 0.0f; }));
  EXPECT_EQ(Phase(), 0.0f) << "Ctrl with the right button resets, also on the lettering";
  // Nothing to wait for but time: longer than the stereo build's opener
  // takes to start after the same clicks.
  constexpr auto Patience = std::chrono::milliseconds(200);
  std::this_thread::sleep_for(Patience);
  EXPECT_FALSE(opener.Ran()) << "no opener started within " << Patience.count() << " ms of the clicks";
}

}  // namespace
