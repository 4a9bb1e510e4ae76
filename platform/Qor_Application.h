// SPDX-License-Identifier: GPL-3.0-or-later
// The library's application object: it owns every module the library made
// for a host, answers whether a pointer is such a live module, reports
// exceptions that must go no further, and destroys at library unload the
// modules the host never closed.
#pragma once

#include <exception>

class TDataModule;

namespace Application {

// Takes ownership of a live module; false when the table of live modules is full.
bool Own(TDataModule* module);
// Gives up ownership (the module is being destroyed by its owner's request).
void Disown(TDataModule* module);
// True when the address is a module owned right now. Lock-free, so any thread may ask.
bool Owns(const void* address);
// Destroys every module still owned; runs by itself once at library unload.
void DestroyAll();

// The application's exception reporting, for exceptions that must go no
// further. The system writes no log and links no crash reporter, so this is
// the one place where such exceptions end.
void HandleException(std::exception_ptr error) noexcept;

}  // namespace Application
