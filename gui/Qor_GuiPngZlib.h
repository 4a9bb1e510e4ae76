// SPDX-License-Identifier: GPL-3.0-or-later
// zlib streams of PNG image data, in 32768-byte output steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Inflates until the end of the zlib stream or until `limit` bytes are out,
// whichever comes first: no image needs more than its rows. A zlib error or
// a step without progress raises "Error during decompression".
std::vector<std::uint8_t> InflatePngData(std::span<const std::uint8_t> compressed, std::size_t limit);

// Deflates at `level` (1 to 9); a zlib failure raises "Error during compression".
std::vector<std::uint8_t> DeflatePngData(std::span<const std::uint8_t> data, int level);
