// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows module (DLL or program) this code was linked into. The Win32
// form window registers its window class with it, so that unloading the
// DLL leaves no class behind.
#pragma once

// The module's instance handle (an HINSTANCE).
void* WindowsModuleInstance() noexcept;
