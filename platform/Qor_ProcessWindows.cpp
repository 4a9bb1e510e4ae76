// SPDX-License-Identifier: GPL-3.0-or-later
// CreateProcessW with one command line quoted the way the C runtime splits
// it again, so every argument arrives as given. Windows programs end their
// lines with CR LF; the output is handed on with plain LF, as on POSIX.
#include "platform/Qor_Process.h"

#include <windows.h>

#include <array>

#include "platform/Qor_WindowsText.h"

namespace {

constexpr std::size_t kReadChunk = 4096;

// Closes a handle once, whichever way the function is left.
class THandle {
 public:
  explicit THandle(HANDLE handle = nullptr) : FHandle(handle) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return FHandle; }
  void Close() {
    if (FHandle) CloseHandle(FHandle);
    FHandle = nullptr;
  }

 private:
  HANDLE FHandle;
};

// Backslashes are literal except before a quote, where each must be doubled.
void AppendQuoted(std::wstring& commandLine, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    commandLine += argument;
    return;
  }
  commandLine += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t character : argument) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    commandLine.append(character == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    commandLine += character;
  }
  commandLine.append(2 * backslashes, L'\\');
  commandLine += L'"';
}

std::string WithoutCarriageReturns(std::string text) {
  std::size_t kept = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const bool lineEnd = text[index] == '\r' && index + 1 < text.size() && text[index + 1] == '\n';
    if (!lineEnd) text[kept++] = text[index];
  }
  text.resize(kept);
  return text;
}

}  // namespace

TProcessResult RunProcess(const std::vector<std::string>& arguments) {
  TProcessResult result{-1, {}};
  if (arguments.empty()) return result;
  std::wstring commandLine;
  for (const std::string& argument : arguments) {
    if (!commandLine.empty()) commandLine += L' ';
    AppendQuoted(commandLine, WideText(argument));
  }

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readHandle = nullptr;
  HANDLE writeHandle = nullptr;
  if (!CreatePipe(&readHandle, &writeHandle, &inheritable, 0)) return result;
  THandle readEnd(readHandle), writeEnd(writeHandle);
  SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd.Get();
  startup.hStdError = writeEnd.Get();
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &startup, &process);
  writeEnd.Close();
  if (!started) return result;
  THandle processHandle(process.hProcess), threadHandle(process.hThread);

  std::array<char, kReadChunk> chunk;
  DWORD count = 0;
  while (ReadFile(readEnd.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &count, nullptr) && count > 0)
    result.Output.append(chunk.data(), count);
  result.Output = WithoutCarriageReturns(std::move(result.Output));
  WaitForSingleObject(processHandle.Get(), INFINITE);
  DWORD exitCode = 0;
  if (GetExitCodeProcess(processHandle.Get(), &exitCode)) result.ExitCode = static_cast<int>(exitCode);
  return result;
}
