// SPDX-License-Identifier: GPL-3.0-or-later
// vsttool info PLUGIN.so: what a plug-in declares to its host.
#include <array>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>

#include "tools/vsttool/Command.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/ParameterOptions.h"
#include "host/Qor_PluginInstance.h"

namespace {

using namespace QorHost;

// Opens one plug-in, applies the command line's settings and prints what it declares about itself,
// without processing any audio. RunInfo takes the plain numbers from the plug-in's effect record
// and asks the instance for the texts, while small helpers turn the ID, flags and category into
// readable form. A registrar at the end enters the command in the tool's table before main starts.
// The category number is the index into this array, so the order of the names must not change.
constexpr std::array kCategoryNames = {"unknown",     "effect",        "synth",         "analysis",
                                       "mastering",   "spacializer",   "room fx",       "surround fx",
                                       "restoration", "offline process", "shell",       "generator"};

// Bit is a position, not a mask: 4 stands for the value 1 << 4, which is 16.
struct FlagName {
  int32_t Bit;
  const char* Name;
};
// Positions 6 and 7 have no entry. A set bit without a name still shows in the number that
// FlagsText prints first.
constexpr std::array kFlagNames = {
    FlagName{0, "HasEditor"},  FlagName{1, "HasClip"},          FlagName{2, "HasVu"},
    FlagName{3, "CanMono"},    FlagName{4, "CanReplacing"},     FlagName{5, "ProgramChunks"},
    FlagName{8, "IsSynth"},    FlagName{9, "NoSoundInStop"},    FlagName{10, "ExtIsAsync"},
    FlagName{11, "ExtHasBuffer"}, FlagName{12, "CanDoubleReplacing"},
};

// Each text is the question itself: it goes to CanDo exactly as written here and also labels the
// answer, so rewording one changes what is asked.
constexpr std::array kCapabilityTexts = {
    "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent",
    "receiveVstTimeInfo", "offline", "plugAsChannelInsert", "plugAsSend", "mixDryWet", "noRealTime",
    "multipass", "metapass", "1in1out", "1in2out", "2in1out", "2in2out", "2in4out", "4in2out", "4in4out",
    "4in8out", "8in4out", "8in8out", "midiProgramNames", "LiveWithoutToolbar", "conformsToWindowRules",
    "bypass", "hasCockosExtensions",
};

constexpr int kIdCharacters = 4;
constexpr int kBitsPerByte = 8;
constexpr unsigned kByteMask = 0xFF;

// Reads the number as four characters, highest byte first: 0x41424344 gives "ABCD". A byte that
// does not print becomes a dot, so the result is always four characters long.
std::string UniqueIDText(int32_t id) {
  std::string text;
  for (int position = kIdCharacters - 1; position >= 0; --position) {
    // The unsigned cast makes the shift bring in zeros for a negative ID, and the unsigned char
    // keeps the value in the range std::isprint accepts.
    const auto character = static_cast<unsigned char>((static_cast<uint32_t>(id) >> (kBitsPerByte * position)) & kByteMask);
    text += std::isprint(character) ? static_cast<char>(character) : '.';
  }
  return text;
}

std::string Hex(int64_t value) {
  char text[24];
  // Keeps the low 32 bits before widening, so -1 prints as 0xFFFFFFFF and not with sixteen digits.
  // Small values are padded: 255 gives 0x000000FF.
  std::snprintf(text, sizeof(text), "0x%08llX", static_cast<unsigned long long>(static_cast<uint32_t>(value)));
  return text;
}

// The number comes first, then the names of the known bits: 17 is 16 + 1 and gives "17 (HasEditor,
// CanReplacing)". Without a known bit there are no brackets, so 0 gives "0".
std::string FlagsText(int32_t flags) {
  std::string names;
  for (const FlagName& flag : kFlagNames)
    if (flags & (1 << flag.Bit)) names += (names.empty() ? "" : ", ") + std::string(flag.Name);
  return std::to_string(flags) + (names.empty() ? "" : " (" + names + ")");
}

std::string CategoryText(intptr_t category) {
  // The sign is tested before the cast, which would turn a negative number into a huge one.
  // Categories 0 to 11 get a name, as in "1 (effect)"; 12 prints as the bare number.
  const bool known = category >= 0 && static_cast<std::size_t>(category) < kCategoryNames.size();
  return std::to_string(category) + (known ? std::string(" (") + kCategoryNames[category] + ")" : "");
}

int RunInfo(const CommandLine& line, std::ostream& out, std::ostream&) {
  // The reader has already checked that there is exactly one positional argument. Library, host
  // and plug-in are declared in this order so that the plug-in is destroyed first.
  const PluginLibrary library(line.Positional[0]);
  RecordingHost host;
  PluginInstance plugin(library, host);
  // A reference to the plug-in's own record and not a copy, so values it changes while opening or
  // taking settings, such as its delay, are printed as they stand afterwards.
  AEffect& effect = *plugin.Effect();
  plugin.Open();
  // Comes before the listing, so the parameters below show the values left by the settings.
  ApplyParameterSettings(plugin, line.Settings, &out);
  out << "Plug-in:        " << library.Path() << "\n"
      << "Entry point:    " << library.EntryName() << "\n"
      << "Effect name:    " << plugin.EffectName() << "\n"
      << "Vendor:         " << plugin.VendorString() << "\n"
      << "Product:        " << plugin.ProductString() << "\n"
      << "Vendor version: " << plugin.VendorVersion() << "\n"
      << "Unique ID:      " << UniqueIDText(effect.uniqueID) << " (" << Hex(effect.uniqueID) << ")\n"
      << "Category:       " << CategoryText(plugin.PlugCategory()) << "\n"
      << "VST version:    " << plugin.VstVersion() << "\n"
      << "Inputs:         " << effect.numInputs << "\n"
      << "Outputs:        " << effect.numOutputs << "\n"
      << "Flags:          " << FlagsText(effect.flags) << "\n"
      << "Initial delay:  " << effect.initialDelay << "\n"
      << "Parameters:     " << effect.numParams << "\n";
  for (int32_t index = 0; index < effect.numParams; ++index)
    out << "  " << index << "  name \"" << plugin.ParameterName(index) << "\"  label \""
        << plugin.ParameterLabel(index) << "\"  display \"" << plugin.ParameterDisplay(index)
        << "\"  value " << plugin.Parameter(index) << "\n";
  out << "Programs:       " << effect.numPrograms << "\n";
  for (int32_t index = 0; index < effect.numPrograms; ++index)
    out << "  " << index << "  \"" << plugin.ProgramName(index) << "\"\n";
  out << "Capabilities:\n";
  // The answer is printed as it comes, without being turned into yes or no.
  for (const char* text : kCapabilityTexts) out << "  " << text << ": " << plugin.CanDo(text) << "\n";
  return kExitSuccess;
}

// The empty option list means no options of its own; the reader still accepts the parameter
// settings.
const ToolCommandRegistrar kInfo({"info", "PLUGIN.so", "print what a VST 2.4 plug-in declares", {},
                                  "vsttool info /usr/lib/vst/SorvantaPhaseStereo.so", &RunInfo});

}  // namespace
