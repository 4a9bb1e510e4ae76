// SPDX-License-Identifier: GPL-3.0-or-later
// The bundle's Turtle, written from an opened module: its names, version,
// channels, parameters (ranges, defaults, units, switches) and delay.
#pragma once

#include <string>

#include "lv2/Qor_Lv2Entry.h"

// The manifest's entries: the plug-in and its UI, both in Binary, described in Document.
std::string Lv2ManifestEntries(const TLv2Entry& Entry, const std::string& Binary, const std::string& Document);
// The plug-in's document, with its UI's when it has one.
std::string Lv2PluginDocument(const TLv2Entry& Entry, TVSTModule& Module);
// A port's symbol from a parameter's name: lower case, every other run of characters one underscore.
std::string Lv2Symbol(const std::string& Name);
