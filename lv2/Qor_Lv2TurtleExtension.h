// SPDX-License-Identifier: GPL-3.0-or-later
// How the build asks a binary for its bundle's Turtle: an extension of the
// plug-in's descriptor, so that the documents come from the same module and
// declaration the binary runs, and nothing about a port is written twice.
#pragma once

inline constexpr const char* kLv2TurtleExtensionUri = "urn:qor-audio-project:lv2:turtle";

// The texts stay valid until the next call of either function.
struct TLv2TurtleExtension {
  // The manifest's entries for the plug-in (and its UI) in Binary, described in Document; null on failure.
  const char* (*Manifest)(const char* Binary, const char* Document);
  // The plug-in's (and its UI's) own document; null when the module cannot be made.
  const char* (*Document)();
};
