// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Qor_Exception.h"

#include <cstdarg>
#include <cstdio>

// Formats printf-style text in two passes, measuring first and then writing. The measuring pass
// uses up its argument list, so it gets a copy. A formatting error yields an empty string.
std::string FormatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measure;
  va_copy(measure, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    // The extra byte is the terminating null, which lands on the string's own.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  }
  va_end(arguments);
  return text;
}
