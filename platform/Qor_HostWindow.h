// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level window that plays a plug-in host's editor window, for tools
// that open a plug-in's editor without a host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A window's picture: rows top down, 32-bit pixels with bytes blue, green,
// red, alpha (always 255).
struct THostWindowImage {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint8_t> Pixels;
};

class THostWindow {
 public:
  // Shows the window on the user's desktop (on X11 the one named by
  // $DISPLAY); raises EFormError when there is none.
  THostWindow(const std::string& Title, std::int32_t Width, std::int32_t Height);
  ~THostWindow();
  THostWindow(const THostWindow&) = delete;
  THostWindow& operator=(const THostWindow&) = delete;

  // What a plug-in's editor takes as its parent.
  std::uintptr_t Handle() const noexcept;
  void Resize(std::int32_t Width, std::int32_t Height);
  // Handles the window's pending events; false once the user has asked to
  // close it or the desktop went away.
  bool ProcessEvents();
  // Reads the window back with its children, after everything drawn in it
  // before the call.
  THostWindowImage Capture();

 private:
  class TImplementation;
  std::unique_ptr<TImplementation> FImplementation;
};
