// SPDX-License-Identifier: GPL-3.0-or-later
// Image file formats and the registry through which maps find them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "common/Qor_Classes.h"

class TGuiCustomMap;

class TGuiCustomFileFormat : public TObject {
 public:
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;

  virtual void LoadFromStream(std::istream& stream) = 0;
  virtual void SaveToStream(std::ostream& stream) const = 0;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

  // Encodes the map into this format.
  virtual void Assign(const TGuiCustomMap& source) = 0;
  // Sizes the map and decodes into it.
  virtual void AssignTo(TGuiCustomMap& destination) const = 0;
};

// What the registry knows of a format: its class functions and a factory.
struct TGuiFileFormatClass {
  // Leaves the stream position where it found it.
  bool (*CanLoadStream)(std::istream& stream);
  bool (*CanHandleExtension)(std::string_view extension);
  std::unique_ptr<TGuiCustomFileFormat> (*Create)();

  bool CanLoad(std::istream& stream) const { return CanLoadStream(stream); }
  bool CanLoad(const std::string& fileName) const;
};
using TGuiCustomFileFormatClass = const TGuiFileFormatClass*;

void RegisterFileFormat(TGuiCustomFileFormatClass format);
TGuiCustomFileFormatClass FindFileFormatByExtension(std::string_view extension);
TGuiCustomFileFormatClass FindFileFormatByStream(std::istream& stream);
