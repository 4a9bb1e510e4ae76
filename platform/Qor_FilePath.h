// SPDX-License-Identifier: GPL-3.0-or-later
// File names are UTF-8 text throughout the system. The standard library's
// paths take and give them as such on every platform when asked through
// char8_t: from a plain std::string, Windows would read the ANSI code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path PathFromUtf8(std::string_view Text);
std::string Utf8FromPath(const std::filesystem::path& Path);
