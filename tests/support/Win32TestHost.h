// SPDX-License-Identifier: GPL-3.0-or-later
// The test's side of a Windows desktop (Wine's, in the test runs): it plays
// the host, whose top-level window the editor lives in and whose message
// loop delivers the editor's messages, and the user, whose pointer and keys
// come through SendInput.
#pragma once

#include "tests/support/EditorTestHost.h"

// No windows.h here: its macros clash with GoogleTest and with our names.
#include <string>

// A window class as Windows keys it: the module that registered it and its name.
struct TWindowClass {
  std::uintptr_t Instance = 0;
  std::string Name;
};

class TWin32TestHost : public TEditorTestHost {
 public:
  // A borderless top-level window at (Left, Top) of the screen, shown.
  TWin32TestHost(int Left, int Top, unsigned Width, unsigned Height);
  ~TWin32TestHost() override;
  TWin32TestHost(const TWin32TestHost&) = delete;
  TWin32TestHost& operator=(const TWin32TestHost&) = delete;

  TWindowId ParentHandle() const override { return FWindow; }
  void Sync() override;
  void MovePointer(int ScreenX, int ScreenY) override;
  void PressButton(unsigned Button, bool Down) override;
  void PressKey(TModifierKey Key, bool Down) override;
  std::vector<TWindowId> ChildrenOfHostWindow() override;
  TWindowGeometry GeometryOf(TWindowId Target) override;
  bool IsOnScreen(TWindowId Target) override;
  TWindowImage ReadImage(TWindowId Target, int Width, int Height) override;
  // Paints over the window, as a window passing over it would leave it,
  // and marks it for painting.
  void RequestExpose(TWindowId Target) override;
  void DestroyHostWindow() override;
  TWindowId DestroyedWindowId() override;
  // The process's window-system objects: GDI and USER objects as Windows
  // counts them, the thread's windows, and (where the process can see it)
  // the live entries of the GDI handle table.
  TResourceCounts ProcessResources() override;
  // Nothing process-wide of the host's is there for a plug-in to replace.
  ::testing::AssertionResult HostUndisturbed() override { return ::testing::AssertionSuccess(); }

  static TWindowClass ClassOf(TWindowId Window);
  static bool IsRegistered(const TWindowClass& Class);
  // Registers a class of that module and name with the default window
  // procedure, as a load of the module that never unregistered leaves it.
  static void RegisterLeftover(const TWindowClass& Class);

 private:
  TWindowId FWindow = 0;
};
