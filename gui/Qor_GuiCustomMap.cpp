// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiCustomMap.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>

#include "common/Qor_Exception.h"
#include "gui/Qor_GuiFileFormats.h"

namespace {

// Handles size, notification and file access for the map kinds, which supply the pixel storage. A
// size change is checked, stored, passed to the HeightChanged and WidthChanged hooks, and then
// announced by Resized. Loading and saving by file name or stream try the registered formats
// before the map's own.
constexpr std::int64_t LargestPixelSize = 4;

void CheckWidth(std::int32_t width) {
  if (width < 0) throw Exception("Width may not be negative!");
}
void CheckHeight(std::int32_t height) {
  if (height < 0) throw Exception("Height may not be negative!");
}

}  // namespace

void TGuiCustomMap::CheckSize(std::int32_t width, std::int32_t height) {
  CheckWidth(width);
  CheckHeight(height);
  // Four bytes per pixel are counted whatever the map kind, so 30000 by 20000 is refused even for
  // a byte map: 2400000000 exceeds 2147483647.
  if (static_cast<std::int64_t>(width) * height * LargestPixelSize > std::numeric_limits<std::int32_t>::max())
    throw std::bad_alloc();
}

void TGuiCustomMap::SetWidth(std::int32_t width) {
  CheckWidth(width);
  if (width == FWidth) return;
  CheckSize(width, FHeight);
  // Stored before the hook runs, because overrides read the new value through Width().
  FWidth = width;
  WidthChanged(true);
}

void TGuiCustomMap::SetHeight(std::int32_t height) {
  CheckHeight(height);
  if (height == FHeight) return;
  CheckSize(FWidth, height);
  FHeight = height;
  HeightChanged(true);
}

void TGuiCustomMap::SetSize(std::int32_t width, std::int32_t height) {
  // Throws before anything is stored, so a refused size leaves the map as it was.
  CheckSize(width, height);
  if (width == FWidth && height == FHeight) return;
  StoreSize(width, height);
  SizeChanged();
}

TRect TGuiCustomMap::ClipToMap(const TRect& rect) const {
  const TRect clipped{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, FWidth),
                      std::min(rect.Bottom, FHeight)};
  // On a 10 by 10 map, columns 12 to 15 clip to Left 12 and Right 10, which is returned as an
  // empty TRect rather than a reversed one.
  return clipped.Right > clipped.Left && clipped.Bottom > clipped.Top ? clipped : TRect{};
}

void TGuiCustomMap::Changed() {
  if (FOnChange) FOnChange(this);
}

void TGuiCustomMap::Resized() {
  // OnResize fires before OnChange, and a resize fires both.
  if (FOnResize) FOnResize(this);
  Changed();
}

void TGuiCustomMap::SizeChanged() {
  // Passing false keeps the hooks from notifying singly, so listeners hear once, with both
  // dimensions in place.
  HeightChanged(false);
  WidthChanged(false);
  Resized();
}

bool TGuiCustomMap::LoadRegisteredFormat(std::istream& stream) {
  const TGuiCustomFileFormatClass format = FindFileFormatByStream(stream);
  if (!format) return false;
  // The temporary image is freed even if loading throws.
  const std::unique_ptr<TGuiCustomFileFormat> image = format->Create();
  image->LoadFromStream(stream);
  image->AssignTo(*this);
  return true;
}

bool TGuiCustomMap::SameBlock(const TGuiCustomMap& other, const void* block, const void* otherBlock) const {
  if (&other == this) return true;
  if (FWidth != other.FWidth || FHeight != other.FHeight || FDataSize != other.FDataSize) return false;
  // The zero test avoids memcmp on the null blocks of empty maps.
  return FDataSize == 0 || std::memcmp(block, otherBlock, static_cast<std::size_t>(FDataSize)) == 0;
}

void TGuiCustomMap::ReadDataSize(std::istream& stream, std::size_t elementSize) {
  const auto width = ReadLittleEndian<std::int32_t>(stream);
  const auto height = ReadLittleEndian<std::int32_t>(stream);
  // Negative sizes must be refused before the unsigned casts below. SetSize comes last, so a
  // stream too short for its pixels leaves the old map intact.
  CheckSize(width, height);
  if (!MayHoldBytes(stream, std::uint64_t(width) * std::uint64_t(height) * elementSize))
    throw Exception("Stream read error");
  SetSize(width, height);
}

void TGuiCustomMap::WriteDataBlock(std::ostream& stream, const void* block) const {
  // The order must match ReadDataSize: width, height, then pixels.
  WriteLittleEndian(stream, FWidth);
  WriteLittleEndian(stream, FHeight);
  WriteExact(stream, block, static_cast<std::size_t>(FDataSize));
}

void TGuiCustomMap::LoadFromFile(const std::string& fileName) {
  std::ifstream file(fileName, std::ios_base::binary);
  if (!file) throw Exception(FormatText("Cannot open file \"%s\"", fileName.c_str()));
  LoadFromStream(file);
}

void TGuiCustomMap::SaveToFile(const std::string& fileName) const {
  // Searching for the slash too keeps a dot in a directory name from counting: "a.b/mask" has no
  // extension, "a/mask.bmp" has ".bmp".
  const std::size_t dot = fileName.find_last_of("./");
  const std::string extension =
      dot != std::string::npos && fileName[dot] == '.' ? fileName.substr(dot) : std::string();
  if (const TGuiCustomFileFormatClass format = FindFileFormatByExtension(extension)) {
    const std::unique_ptr<TGuiCustomFileFormat> image = format->Create();
    // The format object takes its own copy of the map's content and writes the file itself.
    image->Assign(*this);
    image->SaveToFile(fileName);
    return;
  }
  std::ofstream file(fileName, std::ios_base::binary | std::ios_base::trunc);
  if (!file) throw Exception(FormatText("Cannot create file \"%s\"", fileName.c_str()));
  SaveToStream(file);
}
