// SPDX-License-Identifier: GPL-3.0-or-later
// Hands a document or web address to the desktop's opener.
#pragma once

#include <string>

// Starts the opener for Address and returns at once, without waiting for it;
// true when it was started. An address that would read as an option of the
// opener (a leading '-') or an empty one is refused.
bool OpenDocument(const std::string& Address) noexcept;
