// SPDX-License-Identifier: GPL-3.0-or-later
// A tool's output to a person at a terminal: whether there is one (for
// progress displays), and its text shown as the UTF-8 it is.
#pragma once

bool StandardErrorIsTerminal();

// For its lifetime a console shows the tool's UTF-8 text on the standard
// streams as such (on Windows through the console's wide-character
// interface); output into a pipe or a file is the same bytes either way.
// One at a time.
class TUtf8Console {
 public:
  TUtf8Console();
  // Flushes the streams and gives them back.
  ~TUtf8Console();
  TUtf8Console(const TUtf8Console&) = delete;
  TUtf8Console& operator=(const TUtf8Console&) = delete;
};
