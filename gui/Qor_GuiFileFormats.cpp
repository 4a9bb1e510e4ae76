// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiFileFormats.h"

#include <fstream>
#include <vector>

#include "common/Qor_Exception.h"
#include "gui/Qor_GuiPng.h"

namespace {

// The built-in formats are listed here instead of registering themselves at
// load: a static library leaves out units that nothing refers to.
std::vector<TGuiCustomFileFormatClass>& Registry() {
  // Being local to the function, the list is built on the first call, so a registration made
  // during static initialisation already finds it complete.
  static std::vector<TGuiCustomFileFormatClass> registry{&PortableNetworkGraphicFormat};
  return registry;
}

}  // namespace

void TGuiCustomFileFormat::LoadFromFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios_base::binary);
  if (!file) throw Exception(FormatText("Cannot open file \"%s\"", fileName.c_str()));
  LoadFromStream(file);
}

// The file is truncated on opening, before SaveToStream runs, so an exception from the encoder
// leaves the old content already lost.
void TGuiCustomFileFormat::SaveToFile(const std::string& fileName) const {
  std::ofstream file(fileName, std::ios_base::binary | std::ios_base::trunc);
  if (!file) throw Exception(FormatText("Cannot create file \"%s\"", fileName.c_str()));
  SaveToStream(file);
}

// A file that cannot be opened gives false here, while LoadFromFile throws for it.
bool TGuiFileFormatClass::CanLoad(const std::string& fileName) const {
  std::ifstream file(fileName, std::ios_base::binary);
  return file && CanLoadStream(file);
}

// Only the pointer is stored, so the format must outlive the registry. Searches go front to back,
// so an earlier format wins.
void RegisterFileFormat(TGuiCustomFileFormatClass format) { Registry().push_back(format); }

TGuiCustomFileFormatClass FindFileFormatByExtension(std::string_view extension) {
  for (TGuiCustomFileFormatClass format : Registry())
    if (format->CanHandleExtension(extension)) return format;
  return nullptr;
}

// The formats probe the same stream in turn, which works only while each CanLoadStream restores
// the position.
TGuiCustomFileFormatClass FindFileFormatByStream(std::istream& stream) {
  for (TGuiCustomFileFormatClass format : Registry())
    if (format->CanLoad(stream)) return format;
  return nullptr;
}
