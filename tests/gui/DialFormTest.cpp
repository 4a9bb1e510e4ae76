// SPDX-License-Identifier: GPL-3.0-or-later
// The dial form on its own, without a module, over a resource table whose
// frame picture is broken: creation ends early and nothing fails later.
#include "tests/support/FormFixture.h"
#include "gui/SorvantaPhaseGUI.h"

#include <cmath>
#include <limits>

namespace {

using TDialForm = TFormFixture;

TEST_F(TDialForm, BrokenPictureLeavesAWorkingEditor) {
  auto dial = MakeForm<TFmSorvantaPhase>(nullptr);
  dial->SetParentWindow(FHost->ParentHandle());
  dial->Show();
  dial->ProcessEvents();
  EXPECT_EQ(dial->ClientWidth(), 302);
  EXPECT_EQ(dial->ClientHeight(), 256);
  EXPECT_EQ(dial->BorderStyle(), TFormBorderStyle::bsNone);
  // Painting an unfinished picture and composing into its empty buffer.
  dial->SetPhasePosition(90.0f);
  PumpAWhile(*dial, *FHost);
  FHost->RequestExpose(dial->Handle());
  PumpAWhile(*dial, *FHost);
  EXPECT_EQ(dial->PhasePosition(), 90.0f);
  dial->SetParentWindow(0);
}

TEST_F(TDialForm, PhasePositionWrapsIntoOneTurn) {
  auto dial = MakeForm<TFmSorvantaPhase>(nullptr);
  constexpr float infinity = std::numeric_limits<float>::infinity();
  struct TCase {
    float Written;
    float Read;
  };
  const TCase cases[] = {
      {-30.0f, 330.0f}, {720.0f, 0.0f},  {360.0f, 0.0f}, {359.5f, 359.5f}, {-1e-6f, 0.0f},
      {-720.0f, 0.0f},  {1e30f, std::fmod(1e30f, 360.0f)},
      // No angle at all: the needle stays.
      {std::nanf(""), 10.0f}, {infinity, 10.0f}, {-infinity, 10.0f},
  };
  for (const TCase& position : cases) {
    SCOPED_TRACE(position.Written);
    dial->SetPhasePosition(10.0f);
    dial->SetPhasePosition(position.Written);
    EXPECT_EQ(dial->PhasePosition(), position.Read);
  }
}

}  // namespace
