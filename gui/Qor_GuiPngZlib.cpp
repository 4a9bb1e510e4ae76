// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiPngZlib.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "gui/Qor_GuiPngChunks.h"

namespace {

// Runs whole buffers through zlib in either direction. Both loops top up the input, enlarge the
// output when it is full and call zlib again, until the stream ends or, when inflating, the limit
// is reached. The vector's size includes space not yet written, so the bytes produced so far are
// its size minus avail_out.
constexpr std::size_t OutputStep = 32768;
// zlib counts its input in 32-bit words: longer input is fed in pieces.
constexpr std::size_t LargestInputPiece = std::numeric_limits<uInt>::max();

// Hands over the next piece only after zlib has used up the last one. The count covers bytes
// handed over, not bytes processed, so reaching the input size means that no further piece
// follows.
void FeedInput(z_stream& stream, std::span<const std::uint8_t> input, std::size_t& consumed) {
  if (stream.avail_in > 0 || consumed == input.size()) return;
  const std::size_t piece = std::min(input.size() - consumed, LargestInputPiece);
  stream.next_in = const_cast<Bytef*>(input.data() + consumed);
  stream.avail_in = static_cast<uInt>(piece);
  consumed += piece;
}

// Resizing may move the buffer, so next_out is recomputed from the offset: with 32768 bytes used
// it points at byte 32768 of the enlarged vector.
void GrowOutput(z_stream& stream, std::vector<std::uint8_t>& output, std::size_t step) {
  const std::size_t used = output.size() - stream.avail_out;
  output.resize(used + step);
  stream.next_out = output.data() + used;
  stream.avail_out = static_cast<uInt>(step);
}

}  // namespace

std::vector<std::uint8_t> InflatePngData(std::span<const std::uint8_t> compressed, std::size_t limit) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw EPngError("Error during decompression");
  std::vector<std::uint8_t> output;
  std::size_t consumed = 0;
  int result = Z_OK;
  try {
    while (output.size() - stream.avail_out < limit) {
      FeedInput(stream, compressed, consumed);
      // The last step is cut to the limit: for 40000 bytes the steps are 32768 and 7232.
      if (stream.avail_out == 0)
        GrowOutput(stream, output, std::min(OutputStep, limit - (output.size() - stream.avail_out)));
      const uInt availableBefore = stream.avail_in, spaceBefore = stream.avail_out;
      const bool lastInput = consumed == compressed.size();
      result = inflate(&stream, lastInput ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_END) break;
      const bool progress = stream.avail_in != availableBefore || stream.avail_out != spaceBefore;
      // Z_BUF_ERROR is normal when the output space runs out under Z_FINISH. Input that ends too
      // early shows up as a call that neither reads nor writes, which would otherwise loop
      // forever.
      if ((result != Z_OK && result != Z_BUF_ERROR) || !progress) throw EPngError("Error during decompression");
    }
  } catch (...) {
    inflateEnd(&stream);
    throw;
  }
  output.resize(output.size() - stream.avail_out);
  if (inflateEnd(&stream) != Z_OK) throw EPngError("Error on stream validation");
  return output;
}

std::vector<std::uint8_t> DeflatePngData(std::span<const std::uint8_t> data, int level) {
  z_stream stream{};
  if (deflateInit(&stream, level) != Z_OK) throw EPngError("Error during compression");
  std::vector<std::uint8_t> output;
  std::size_t consumed = 0;
  try {
    for (int result = Z_OK; result != Z_STREAM_END;) {
      FeedInput(stream, data, consumed);
      if (stream.avail_out == 0) GrowOutput(stream, output, OutputStep);
      // Empty data gets Z_FINISH on the first call and still yields a complete zlib stream.
      result = deflate(&stream, consumed == data.size() ? Z_FINISH : Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) throw EPngError("Error during compression");
    }
  } catch (...) {
    deflateEnd(&stream);
    throw;
  }
  output.resize(output.size() - stream.avail_out);
  if (deflateEnd(&stream) != Z_OK) throw EPngError("Error on stream validation");
  return output;
}
