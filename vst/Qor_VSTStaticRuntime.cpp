// SPDX-License-Identifier: GPL-3.0-or-later
// Part of every plug-in library that carries its own C++ runtime. That
// runtime allocates its emergency exception pool (about 71 kB) when the
// library loads and keeps it when the host unloads the library, so a host
// that rescans its plug-ins would lose that much on every load and unload.

namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

// Prioritised destructors run after every static object of the library is
// destroyed, so nothing of ours can need the pool any more.
__attribute__((destructor(101))) void ReleaseRuntimeMemory() { __gnu_cxx::__freeres(); }

}  // namespace
