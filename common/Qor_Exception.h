// SPDX-License-Identifier: GPL-3.0-or-later
// The exception base class of the whole system: every failure carries a text.
#pragma once

#include <exception>
#include <string>

// printf-style formatting for messages such as "Index out of bounds (%d)".
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }

 private:
  std::string FMessage;
};
