// SPDX-License-Identifier: GPL-3.0-or-later
// The form on X11 alone: a 16-bit screen, whose pixels need converting, and
// the server going away under the form.
#include "tests/platform/FormProbes.h"
#include "tests/support/SkipForLackOf.h"
#include "tests/support/X11Rig.h"
#include "tests/support/X11TestHost.h"

namespace {

constexpr int ShallowScreenDepth = 16;

// 5-6-5 pixels: the block goes through the conversion.
INSTANTIATE_TEST_SUITE_P(ShallowDepth, TFormPaintTest,
                         ::testing::Combine(::testing::Values(ShallowScreenDepth), BlockPlacements()),
                         PaintCaseName);

TEST(TFormServerLossTest, ServerGoingAwayNeitherCrashesNorHangs) {
  TXvfbServer server(24);
  if (!server.Running()) QOR_SKIP_FOR_LACK_OF("No virtual X server: " + server.Problem());
  UseServer(server);
  TX11TestHost host(server.DisplayName(), 0, 0, 320, 300);
  ASSERT_TRUE(host.Connected());
  THostErrorHandlers hostHandlers;
  const TTestBlock block(32, 32);
  {
    TForm form;
    TBlockPainter painter(form, block, 0, 0);
    form.SetBounds(0, 0, 302, 256);
    form.SetParentWindow(host.ParentHandle());
    form.Show();
    form.ProcessEvents();

    server.Kill();
    form.Invalidate();
    form.ProcessEvents();
    form.ProcessEvents();
    form.SetBounds(5, 5, 100, 100);
    form.Hide();
    EXPECT_EQ(form.CursorPos(), TPoint{});
  }
  EXPECT_TRUE(hostHandlers.StillInstalled());
  EXPECT_EQ(hostHandlers.Calls(), 0) << "the loss of the form's connection reached the host's handler";
  UseServer(SharedServer(24));
}


}  // namespace
