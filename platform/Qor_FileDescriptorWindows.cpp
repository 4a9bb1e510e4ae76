// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_FileDescriptor.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/Qor_WindowsText.h"

// Opens files by their UTF-16 names and gives out descriptors in binary mode, which child
// processes do not inherit when opened here.
int OpenFileDescriptor(const std::string& Path, TFileAccess Access) noexcept {
  try {
    const std::wstring path = WideText(Path);
    if (Access == TFileAccess::Read) return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  } catch (...) {
    return -1;
  }
}

int StandardStreamDescriptor(TFileAccess Access) noexcept {
  const int descriptor = _fileno(Access == TFileAccess::Read ? stdin : stdout);
  // This changes the process's own stream, so later text output through stdout is untranslated
  // too.
  _setmode(descriptor, _O_BINARY);
  return descriptor;
}

bool IsSeekable(int Descriptor) noexcept {
  // Judged by the handle's type, without trying a seek.
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(Descriptor))) == FILE_TYPE_DISK;
}
