// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FormFixture.h"
#include "tests/support/SkipForLackOf.h"

// Keeps a form inside a host window: SetUp makes the window or leaves early, and TearDown, which
// also runs after a skip, then finds no host to check.
void PumpAWhile(TForm& Form, TEditorTestHost& Host) {
  constexpr int Rounds = 20;
  for (int round = 0; round < Rounds; ++round) {
    Host.Sync();
    Form.ProcessEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void TFormFixture::SetUp() {
  std::string problem;
  FHost = MakeEditorTestHost(HostLeft, HostTop, HostWidth, HostHeight, problem, Depth());
  if (!FHost) QOR_SKIP_FOR_LACK_OF(problem);
}

void TFormFixture::TearDown() {
  if (!FHost) return;
  // The form outlives this check, so it lets go of the host window first.
  FForm.SetParentWindow(0);
  EXPECT_TRUE(FHost->HostUndisturbed());
}

void TFormFixture::OpenForm() {
  FForm.SetBorderStyle(TFormBorderStyle::bsNone);
  FForm.SetBounds(0, 0, FormWidth, FormHeight);
  FForm.SetParentWindow(FHost->ParentHandle());
  FForm.Show();
  FForm.ProcessEvents();
}
