// SPDX-License-Identifier: GPL-3.0-or-later
// A built plug-in driven through its effect record by the test host, whose
// top-level window receives the plug-in's editor: on a virtual X server, or
// on Wine's desktop.
#pragma once

#include "host/Qor_PluginInstance.h"
#include "tests/support/EditorTestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The editor rectangle as the host reads it: top, left, bottom, right.
using TEditorRect = std::array<int16_t, 4>;

// What a colour looks like on screen, 0..255 per channel.
struct TScreenColor {
  unsigned Red, Green, Blue;
};

class TPluginEditorFixture : public ::testing::Test {
 protected:
  static constexpr int HostLeft = 40;
  static constexpr int HostTop = 30;
  static constexpr unsigned HostWidth = 400;
  static constexpr unsigned HostHeight = 320;
  static constexpr int EditorWidth = 302;
  static constexpr int EditorHeight = 256;
  static constexpr float FullTurn = 360.0f;

  void SetUp() override;
  void TearDown() override;
  // The library under test; the stereo build unless a test says otherwise.
  virtual const char* PluginPath() const;

  // Answer and rectangle of the size request.
  std::pair<intptr_t, TEditorRect> EditorRect();
  intptr_t OpenEditor(std::uintptr_t Parent);
  intptr_t OpenEditor() { return OpenEditor(FHost->ParentHandle()); }
  intptr_t CloseEditor() { return FPlugin->Dispatch(QorHost::effEditClose); }
  void Idle() { FPlugin->Dispatch(QorHost::effEditIdle); }
  // The editor's window inside the host's, 0 when there is none.
  TWindowId EditorWindow();

  // Idles, as a host does, until Done() holds or time runs out.
  bool IdleUntil(const std::function<bool()>& Done);
  // Lets queued events arrive and be handled when nothing is expected of them.
  void IdleAWhile();

  // Phase in degrees, through the host's normalised parameter.
  float Phase() const { return FPlugin->Parameter(0) * FullTurn; }
  void SetPhase(float Degrees) { FPlugin->SetParameter(0, Degrees / FullTurn); }

  // The user, in the editor's client coordinates.
  void MovePointer(int X, int Y) { FHost->MovePointer(HostLeft + X, HostTop + Y); }
  void Drag(int FromX, int FromY, int ToX, int ToY);
  void Click(unsigned Button, int X, int Y);

  TWindowImage EditorImage() { return FHost->ReadImage(EditorWindow(), EditorWidth, EditorHeight); }
  TScreenColor ColorAt(const TWindowImage& Image, int X, int Y) const;
  // Whether the needle's colour lies within a pixel of the point at Radius
  // and Degrees from the dial's centre (0 up, clockwise).
  bool NeedleNear(const TWindowImage& Image, float Degrees, float Radius) const;
  // The needle shows along its whole length at Degrees and nowhere a quarter
  // turn away either side, or half a turn away.
  ::testing::AssertionResult NeedleAt(const TWindowImage& Image, float Degrees) const;

  // Automation requests for parameter 0, as degrees.
  std::vector<float> AutomatedPhases() const;

  std::unique_ptr<TEditorTestHost> FHost;
  QorHost::RecordingHost FRecorder;
  std::unique_ptr<QorHost::PluginLibrary> FLibrary;
  std::unique_ptr<QorHost::PluginInstance> FPlugin;
};

class TMonoPluginEditorFixture : public TPluginEditorFixture {
 protected:
  const char* PluginPath() const override;
};
