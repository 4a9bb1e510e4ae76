// SPDX-License-Identifier: GPL-3.0-or-later
// What the plug-ins need from the Windows tool chain and the Wine rig: the
// posix thread model's std::mutex and std::thread, exceptions that unwind
// through frames (x86 and x64 unwind differently), and a crash that ends
// the process instead of waiting at a dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int ThreadCount = 4;
constexpr int IncrementsPerThread = 10000;

TEST(WindowsToolchain, MutexSerialisesThreads) {
  std::mutex lock;
  std::int64_t total = 0;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < ThreadCount; ++thread) {
    threads.emplace_back([&] {
      for (int step = 0; step < IncrementsPerThread; ++step) {
        const std::lock_guard<std::mutex> guard(lock);
        ++total;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(total, std::int64_t{ThreadCount} * IncrementsPerThread);
}

[[gnu::noinline]] int ThrowFromDepth(int depth) {
  if (depth == 0) throw std::runtime_error("deep");
  return ThrowFromDepth(depth - 1) + 1;
}

TEST(WindowsToolchain, ExceptionUnwindsThroughFrames) {
  constexpr int Depth = 16;
  try {
    ThrowFromDepth(Depth);
    FAIL() << "no exception";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "deep");
  }
}

TEST(WindowsToolchain, ExceptionCrossesThreads) {
  std::exception_ptr caught;
  std::thread worker([&] {
    try {
      ThrowFromDepth(1);
    } catch (...) {
      caught = std::current_exception();
    }
  });
  worker.join();
  ASSERT_TRUE(caught);
  EXPECT_THROW(std::rethrow_exception(caught), std::runtime_error);
}

TEST(WindowsToolchainDeathTest, CrashEndsTheProcess) {
  // With Wine's crash dialog on, this would wait for a click forever.
  EXPECT_DEATH(*static_cast<volatile int*>(nullptr) = 1, "");
}

}  // namespace
