// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_WindowsModule.h"

#include <windows.h>

// The linker's symbol for the start of this module's image, which is its
// instance handle: no DllMain is needed to learn it.
extern "C" IMAGE_DOS_HEADER __ImageBase;

void* WindowsModuleInstance() noexcept { return &__ImageBase; }
