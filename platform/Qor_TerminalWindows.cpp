// SPDX-License-Identifier: GPL-3.0-or-later
// A console shows the progress bar (every Windows console handles the
// carriage return it redraws with); a pipe or file gets no bar.
//
// The C runtime hands a console bytes in a code page of its choosing (Wine's
// takes the ANSI one whatever the console's is), so text for a console goes
// through its wide-character interface instead: UTF-8 to UTF-16, then
// WriteConsoleW. A pipe or a file gets the UTF-8 bytes as they are.
#include "platform/Qor_Terminal.h"

#include <windows.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <streambuf>

#include "platform/Qor_WindowsText.h"

namespace {

constexpr unsigned char kContinuationMask = 0xC0, kContinuationBits = 0x80;
// The least lead byte of each length of character, longest first.
struct TUtf8Lead {
  unsigned char Least;
  std::size_t Length;
};
constexpr TUtf8Lead kLeads[] = {{0xF0, 4}, {0xE0, 3}, {0xC0, 2}};
constexpr std::size_t kLongestCharacter = 4;
constexpr std::size_t kBufferBytes = 4096;

std::size_t CharacterLength(unsigned char Lead) {
  for (const TUtf8Lead& lead : kLeads)
    if (Lead >= lead.Least) return lead.Length;
  return 1;
}

// The length of Text without a UTF-8 character that its end cuts short.
std::size_t WholeCharacters(const char* Text, std::size_t Length) {
  for (std::size_t back = 1; back <= std::min(Length, kLongestCharacter); ++back) {
    const auto byte = static_cast<unsigned char>(Text[Length - back]);
    if ((byte & kContinuationMask) == kContinuationBits) continue;
    return CharacterLength(byte) > back ? Length - back : Length;
  }
  return Length;
}

class TConsoleBuffer final : public std::streambuf {
 public:
  explicit TConsoleBuffer(HANDLE Console) : FConsole(Console) { setp(FBytes, FBytes + sizeof(FBytes)); }

 protected:
  int_type overflow(int_type Character) override {
    WriteWhole();
    if (traits_type::eq_int_type(Character, traits_type::eof())) return traits_type::not_eof(Character);
    *pptr() = traits_type::to_char_type(Character);
    pbump(1);
    return Character;
  }
  int sync() override {
    WriteWhole();
    return 0;
  }

 private:
  // Writes the whole characters held; a cut one waits for its rest.
  void WriteWhole() {
    const auto held = static_cast<std::size_t>(pptr() - pbase());
    const std::size_t whole = WholeCharacters(pbase(), held);
    const std::wstring wide = WideText(std::string_view(pbase(), whole));
    DWORD written = 0;
    WriteConsoleW(FConsole, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    std::copy(pbase() + whole, pptr(), FBytes);
    setp(FBytes, FBytes + sizeof(FBytes));
    pbump(static_cast<int>(held - whole));
  }

  HANDLE FConsole;
  char FBytes[kBufferBytes];
};

// A stream whose handle is a console writes through a console buffer while
// the guard lives.
struct TConsoleStream {
  std::ostream& Stream;
  std::unique_ptr<TConsoleBuffer> Buffer;
  std::streambuf* Previous = nullptr;
};

TConsoleStream gStreams[] = {{std::cout, nullptr}, {std::cerr, nullptr}};
constexpr DWORD kStreamHandles[] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

bool IsConsole(HANDLE Handle) {
  DWORD mode = 0;
  return GetConsoleMode(Handle, &mode) != 0;
}

}  // namespace

bool StandardErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

TUtf8Console::TUtf8Console() {
  for (std::size_t index = 0; index < std::size(gStreams); ++index) {
    const HANDLE handle = GetStdHandle(kStreamHandles[index]);
    if (!IsConsole(handle)) continue;
    TConsoleStream& stream = gStreams[index];
    stream.Stream.flush();
    stream.Buffer = std::make_unique<TConsoleBuffer>(handle);
    stream.Previous = stream.Stream.rdbuf(stream.Buffer.get());
  }
}

TUtf8Console::~TUtf8Console() {
  for (TConsoleStream& stream : gStreams) {
    if (!stream.Buffer) continue;
    stream.Stream.flush();
    stream.Stream.rdbuf(stream.Previous);
    stream.Buffer.reset();
  }
}
