// SPDX-License-Identifier: GPL-3.0-or-later
// A window system without host windows (Windows, until its form window
// lands): a tool asking for one hears so.
#include "platform/Qor_HostWindow.h"

#include "platform/Qor_Form.h"

class THostWindow::TImplementation {};

THostWindow::THostWindow(const std::string&, std::int32_t, std::int32_t) {
  throw EFormError("No editor windows on this platform");
}

THostWindow::~THostWindow() = default;

std::uintptr_t THostWindow::Handle() const noexcept { return 0; }

void THostWindow::Resize(std::int32_t, std::int32_t) {}

bool THostWindow::ProcessEvents() { return false; }

THostWindowImage THostWindow::Capture() { return {}; }
