// SPDX-License-Identifier: GPL-3.0-or-later
// The test's side of the X server: it plays the host, whose top-level window
// the form lives in, and the user, whose pointer and keys come through XTest.
#pragma once

#include "tests/support/EditorTestHost.h"

// No X header here: its macros (None, Expose, ...) clash with GoogleTest.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TX11TestHost : public TEditorTestHost {
 public:
  // Connects and maps a top-level window at (Left, Top) of the screen; check Connected().
  TX11TestHost(const std::string& DisplayName, int Left, int Top, unsigned Width, unsigned Height);
  ~TX11TestHost() override;
  TX11TestHost(const TX11TestHost&) = delete;
  TX11TestHost& operator=(const TX11TestHost&) = delete;

  bool Connected() const { return FConnection != nullptr; }
  TWindowId ParentHandle() const override { return FWindow; }

  void Sync() override;

  void MovePointer(int ScreenX, int ScreenY) override;
  void PressButton(unsigned Button, bool Down) override;
  void PressKey(TModifierKey Key, bool Down) override;

  std::vector<TWindowId> ChildrenOfHostWindow() override;
  TWindowGeometry GeometryOf(TWindowId Target) override;
  bool IsOnScreen(TWindowId Target) override;
  TWindowImage ReadImage(TWindowId Target, int Width, int Height) override;
  void RequestExpose(TWindowId Target) override;
  void DestroyHostWindow() override;
  TWindowId DestroyedWindowId() override;
  // The process's open descriptors: each connection to the server is one.
  TResourceCounts ProcessResources() override;
  // Another program's top-level window of that name; 0 while none shows.
  TWindowId TopLevelWindowNamed(const std::string& Name);
  // Asks a top-level window to close, as a window manager does for its close button.
  void RequestClose(TWindowId Target);
  // A plain host has nothing to watch; the editor rig's watches its X error handlers.
  ::testing::AssertionResult HostUndisturbed() override { return ::testing::AssertionSuccess(); }

 private:
  struct _XDisplay* FConnection = nullptr;
  TWindowId FWindow = 0;
};

// Stand-ins for the host's own X error handlers, installed for their
// lifetime: our form must restore them after each of its calls and must
// never let its own errors reach them.
class THostErrorHandlers {
 public:
  THostErrorHandlers();
  ~THostErrorHandlers();
  THostErrorHandlers(const THostErrorHandlers&) = delete;
  THostErrorHandlers& operator=(const THostErrorHandlers&) = delete;
  bool StillInstalled() const;
  int Calls() const;

 private:
  struct TOriginals;
  std::unique_ptr<TOriginals> FOriginals;
};
