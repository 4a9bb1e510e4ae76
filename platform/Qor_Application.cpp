// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_Application.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <type_traits>

#include "platform/Qor_DataModule.h"

namespace {

// Readers (every dispatcher and parameter call, from any host thread) scan
// slots without a lock; writers (creation and destruction on the host's main
// thread) take the writer lock among themselves.
constexpr std::size_t kMaxLiveModules = 4096;

// A lock that needs no construction or destruction (std::mutex does on some
// platforms, mingw's posix threads among them). Writers are rare and brief.
class TWriterLock {
 public:
  void lock() noexcept {
    while (FTaken.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() noexcept { FTaken.clear(std::memory_order_release); }

 private:
  std::atomic_flag FTaken;
};

struct TLiveModules {
  std::array<std::atomic<TDataModule*>, kMaxLiveModules> Slots{};
  std::atomic<std::size_t> UsedSlots{0};
  TWriterLock WriterLock;
};

// Constant-initialised and trivially destructible: valid before any
// constructor and after every destructor of the library, since process exit
// runs static destructors before the unload step.
static_assert(std::is_trivially_destructible_v<TLiveModules>);
constinit TLiveModules gLiveModules;

TLiveModules& LiveModules() { return gLiveModules; }

// Library unload, after the host's last call.
__attribute__((destructor)) void DestroyModulesLeftOpen() { Application::DestroyAll(); }

}  // namespace

namespace Application {

bool Own(TDataModule* module) {
  TLiveModules& live = LiveModules();
  const std::lock_guard guard(live.WriterLock);
  const std::size_t used = live.UsedSlots.load(std::memory_order_relaxed);
  for (std::size_t slot = 0; slot < used; ++slot)
    if (!live.Slots[slot].load(std::memory_order_relaxed)) {
      live.Slots[slot].store(module, std::memory_order_release);
      return true;
    }
  if (used == kMaxLiveModules) return false;
  live.Slots[used].store(module, std::memory_order_release);
  live.UsedSlots.store(used + 1, std::memory_order_release);
  return true;
}

void Disown(TDataModule* module) {
  TLiveModules& live = LiveModules();
  const std::lock_guard guard(live.WriterLock);
  const std::size_t used = live.UsedSlots.load(std::memory_order_relaxed);
  for (std::size_t slot = 0; slot < used; ++slot)
    if (live.Slots[slot].load(std::memory_order_relaxed) == module)
      live.Slots[slot].store(nullptr, std::memory_order_release);
}

bool Owns(const void* address) {
  if (!address) return false;
  TLiveModules& live = LiveModules();
  const std::size_t used = live.UsedSlots.load(std::memory_order_acquire);
  for (std::size_t slot = 0; slot < used; ++slot)
    if (live.Slots[slot].load(std::memory_order_acquire) == address) return true;
  return false;
}

void DestroyAll() {
  TLiveModules& live = LiveModules();
  for (std::size_t slot = 0; slot < live.UsedSlots.load(std::memory_order_acquire); ++slot) {
    TDataModule* module = live.Slots[slot].exchange(nullptr, std::memory_order_acq_rel);
    FreeComponent(module);
  }
}

void HandleException(std::exception_ptr) noexcept {}

}  // namespace Application
