// SPDX-License-Identifier: GPL-3.0-or-later
// The module's critical section: the one lock the audio path may take.
#pragma once

#include <mutex>

class TCriticalSection {
 public:
  void Lock() { FMutex.lock(); }
  bool TryLock() { return FMutex.try_lock(); }
  void Unlock() { FMutex.unlock(); }

  // Lockable, so std::lock_guard and std::unique_lock work with it.
  void lock() { Lock(); }
  bool try_lock() { return TryLock(); }
  void unlock() { Unlock(); }

 private:
  std::mutex FMutex;
};
