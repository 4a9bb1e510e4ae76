// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an LV2 bundle's Turtle at build time: qor_lv2_turtle BUNDLE BINARY...
// asks each binary for its plug-in's document (BINARY's name with .ttl) and
// its manifest entries, and writes them and BUNDLE/manifest.ttl.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <lv2/core/lv2.h>

#include "common/Qor_Exception.h"
#include "lv2/Qor_Lv2TurtleExtension.h"
#include "platform/Qor_DynamicLibrary.h"

namespace {

// Binaries are handled one at a time, in argument order: each is loaded, its extension found
// through the descriptor, its document written at once and its entries appended to a string. The
// manifest is written last, so a failure on any binary leaves it unwritten. The helpers report
// failure by throwing, which main turns into a message and exit code 1.
constexpr int kFailure = 1;
constexpr int kFirstBinaryArgument = 2;

// The result points into the loaded binary, so it must not be used after Library is destroyed.
// Only the descriptor at index 0 is asked.
const TLv2TurtleExtension& TurtleExtension(const TDynamicLibrary& Library, const std::string& Path) {
  const auto Entry = reinterpret_cast<LV2_Descriptor_Function>(Library.Symbol("lv2_descriptor"));
  const LV2_Descriptor* Descriptor = Entry ? Entry(0) : nullptr;
  const void* Extension = Descriptor && Descriptor->extension_data
                              ? Descriptor->extension_data(kLv2TurtleExtensionUri)
                              : nullptr;
  if (!Extension) throw Exception(Path + " describes no plug-in of ours");
  return *static_cast<const TLv2TurtleExtension*>(Extension);
}

void WriteFile(const std::filesystem::path& Path, const char* Text) {
  if (!Text) throw Exception("No text for " + Path.string());
  std::ofstream File(Path, std::ios::binary);
  File << Text;
  // A failed open or write leaves the stream in a failed state, so this one check covers both.
  if (!File.flush()) throw Exception("Cannot write " + Path.string());
}

}  // namespace

int main(int ArgumentCount, char** Arguments) {
  // The count includes the program's name: BUNDLE alone gives 2 and is refused.
  if (ArgumentCount <= kFirstBinaryArgument) {
    std::fprintf(stderr, "usage: qor_lv2_turtle BUNDLE BINARY...\n");
    return kFailure;
  }
  try {
    const std::filesystem::path Bundle(Arguments[1]);
    std::string Manifest;
    for (int Index = kFirstBinaryArgument; Index < ArgumentCount; ++Index) {
      const std::filesystem::path Binary(Arguments[Index]);
      const TDynamicLibrary Library(Binary.string());
      const TLv2TurtleExtension& Turtle = TurtleExtension(Library, Binary.string());
      const std::string Document = Binary.stem().string() + ".ttl";
      WriteFile(Bundle / Document, Turtle.Document());
      // This call ends the life of the text from Document, which is already on disk by now.
      const char* Entries = Turtle.Manifest(Binary.filename().c_str(), Document.c_str());
      if (!Entries) throw Exception("No manifest entries from " + Binary.string());
      Manifest += Entries;
      Manifest += '\n';
    }
    WriteFile(Bundle / "manifest.ttl", Manifest.c_str());
    return 0;
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "qor_lv2_turtle: %s\n", Error.what());
    return kFailure;
  }
}
