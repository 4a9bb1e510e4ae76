// SPDX-License-Identifier: GPL-3.0-or-later
// A window system whose forms have no window yet (Windows, until its form
// window lands): every form stays without a window, so the editor-open
// request answers 0 and nothing is created in the host's window.
#include "platform/Qor_Form.h"

std::unique_ptr<TFormWindow> TFormWindow::Create(std::uintptr_t, const TFormGeometry&, const std::string&) {
  throw EFormError("No editor windows on this platform");
}
