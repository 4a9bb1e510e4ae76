// SPDX-License-Identifier: GPL-3.0-or-later
// artwork OUTPUT_DIRECTORY REGULAR_FONT BOLD_FONT
//
// Paints the editor's two images and writes them as Background.png and
// Foreground.png. The result depends only on the code and the fonts, so the
// committed files can be remade byte for byte.
#include "tools/artwork/ArtworkDesign.h"

#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiPng.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

constexpr const char* SoftwareKeyword = "Software";
constexpr const char* SoftwareName = "Rotaphon artwork tool";

void Save(const TArtworkLayer& Layer, const std::filesystem::path& File) {
  TGuiPixelMapMemory map;
  Layer.CopyTo(map);
  TPortableNetworkGraphicPixel32 image;
  image.Assign(map);
  image.AdditionalChunkList().Add(std::make_unique<TChunkPngTextChunk>(SoftwareKeyword, SoftwareName));
  std::ofstream stream(File, std::ios::binary);
  image.SaveToStream(stream);
  if (!stream) throw std::runtime_error("Cannot write " + File.string());
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int ArgumentCount = 4;
  if (argc != ArgumentCount) {
    std::cerr << "usage: artwork OUTPUT_DIRECTORY REGULAR_FONT BOLD_FONT\n";
    return 2;
  }
  try {
    const std::filesystem::path directory = argv[1];
    const TArtworkFonts fonts{argv[2], argv[3]};
    TArtworkLayer background(Design::Width, Design::Height);
    PaintDial(background, fonts);
    Save(background, directory / "Background.png");
    TArtworkLayer foreground(Design::Width, Design::Height);
    PaintFrame(foreground, fonts);
    Save(foreground, directory / "Foreground.png");
  } catch (const std::exception& error) {
    std::cerr << "artwork: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
