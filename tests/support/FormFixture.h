// SPDX-License-Identifier: GPL-3.0-or-later
// A form inside a host window on the rig's desktop: a virtual X server of
// the test's own, or Wine's.
#pragma once

#include "platform/Qor_Form.h"
#include "tests/support/EditorTestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

// Handles the form's events until Done() holds or time runs out: the
// window system delivers on its own schedule.
template <typename TCondition>
bool PumpUntil(TForm& Form, TEditorTestHost& Host, TCondition Done) {
  using namespace std::chrono;
  constexpr auto Patience = seconds(3);
  constexpr auto Pause = milliseconds(2);
  const auto deadline = steady_clock::now() + Patience;
  do {
    Host.Sync();
    Form.ProcessEvents();
    if (Done()) return true;
    std::this_thread::sleep_for(Pause);
  } while (steady_clock::now() < deadline);
  return false;
}

// Lets queued events arrive and be handled when nothing is expected of them.
void PumpAWhile(TForm& Form, TEditorTestHost& Host);

class TFormFixture : public ::testing::Test {
 protected:
  static constexpr int HostLeft = 40;
  static constexpr int HostTop = 30;
  static constexpr unsigned HostWidth = 400;
  static constexpr unsigned HostHeight = 320;
  static constexpr int FormWidth = 302;
  static constexpr int FormHeight = 256;

  void SetUp() override;
  void TearDown() override;
  virtual int Depth() const { return UsualScreenDepth; }
  // A borderless form at (0, 0) of the host window, visible and pumped once.
  void OpenForm();

  std::unique_ptr<TEditorTestHost> FHost;
  TForm FForm;
};
