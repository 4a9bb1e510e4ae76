// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiStreams.h"

#include "common/Qor_Exception.h"

// Moves exact byte counts through standard streams or raises an exception, and lets borrowed
// memory serve as a seekable input stream. Sizes are found by seeking to the end and back, so the
// memory buffer has to implement seeking for these queries to work on it. A stream that reports no
// position gives size 0 and is not moved.
std::uint64_t StreamSize(std::istream& stream) {
  const auto position = stream.tellg();
  if (position < 0) return 0;
  stream.seekg(0, std::ios_base::end);
  const auto end = stream.tellg();
  stream.seekg(position);
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

std::uint64_t RemainingBytes(std::istream& stream) {
  const auto position = stream.tellg();
  if (position < 0) return 0;
  const std::uint64_t size = StreamSize(stream);
  const auto offset = static_cast<std::uint64_t>(position);
  // A position past the end gives 0 instead of wrapping to a huge count.
  return size > offset ? size - offset : 0;
}

void ReadExact(std::istream& stream, void* buffer, std::size_t count) {
  if (count == 0) return;
  stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
  if (static_cast<std::size_t>(stream.gcount()) != count) {
    // A short read sets the fail and end flags; clearing them lets a caller that catches the
    // exception seek again.
    stream.clear();
    throw Exception("Stream read error");
  }
}

void WriteExact(std::ostream& stream, const void* buffer, std::size_t count) {
  if (count == 0) return;
  stream.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
  if (!stream) throw Exception("Stream write error");
}

TMemoryStreamBuffer::TMemoryStreamBuffer(std::span<const std::uint8_t> bytes) {
  // The get area is only read through, never written.
  char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  setg(begin, begin, begin + bytes.size());
}

TMemoryStreamBuffer::pos_type TMemoryStreamBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                         std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
  off_type base = 0;
  if (direction == std::ios_base::cur) base = gptr() - eback();
  if (direction == std::ios_base::end) base = egptr() - eback();
  const off_type target = base + offset;
  // The end itself is a valid target, and a refused seek leaves the position alone. With 10 bytes,
  // -4 from the end gives 6, while 11 from the start is refused.
  if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
  setg(eback(), eback() + target, egptr());
  return pos_type(target);
}

TMemoryStreamBuffer::pos_type TMemoryStreamBuffer::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

bool MayHoldBytes(std::istream& stream, std::uint64_t count) {
  // Without a position nothing can be ruled out, so the answer is true and a later exact read has
  // to detect missing bytes.
  if (stream.tellg() < 0) {
    stream.clear();
    return true;
  }
  return RemainingBytes(stream) >= count;
}
