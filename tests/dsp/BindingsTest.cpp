// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "dsp/Qor_Bindings.h"

namespace {

using TKernel = int (*)();

// Checks run-time selection among several versions of a kernel. A binding holds the address of a
// function variable and a list of versions with their required processor features; rebinding
// writes the chosen version into that variable. The tests learn which one it was by calling it,
// since each kernel returns its own number. Lists group bindings to search and rebind them
// together, while registries track the bindings and lists that are alive.
int PortableKernel() { return 0; }
int MmxKernel() { return 1; }
int Sse2Kernel() { return 2; }
int LaterPortableKernel() { return 3; }
int UnrelatedKernel() { return 4; }

// A kernel variable with the three versions of a typical blending kernel.
struct BindingFixture : ::testing::Test {
  // Declared before Binding, whose constructor receives this variable's address and writes the
  // default into it; in the reverse order the null initializer would run later and wipe that
  // default.
  TKernel Kernel = nullptr;
  TFunctionBinding<TKernel> Binding{&Kernel, &PortableKernel};

  BindingFixture() {
    // The default given to the constructor does not count as a listed version, so the portable
    // kernel is added as well; three Add calls make Count() 3.
    Binding.Add(&PortableKernel);
    Binding.Add(&MmxKernel, {pfMMX}, 8);
    Binding.Add(&Sse2Kernel, {pfSSE2}, 16);
  }
};

template <class T>
bool Contains(const std::vector<T*>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

TEST_F(BindingFixture, CreationInstallsTheDefault) {
  EXPECT_EQ(Kernel(), 0);
  EXPECT_EQ(Binding.Count(), 3u);
  EXPECT_EQ(Binding.Prototype(), &Kernel);
  EXPECT_EQ(Binding.Entry(2).MemoryAlignment, 16);
}

TEST_F(BindingFixture, RebindChoosesTheLastVersionTheFeaturesAllow) {
  // The last row offers MMX but not SSE2, and SSE, SSE3 and AVX do not stand in for it, so version
  // 1 wins. SSE2 alone is enough for version 2, since each version is judged by its own required
  // set.
  const struct {
    TProcessorFeatures Available;
    int Expected;
  } cases[] = {
      {{pfMMX, pfSSE2}, 2}, {{pfMMX}, 1}, {{}, 0}, {{pfSSE2}, 2}, {{pfMMX, pfSSE, pfSSE3, pfAVX}, 1},
  };
  for (const auto& entry : cases) {
    Binding.Rebind(entry.Available);
    EXPECT_EQ(Kernel(), entry.Expected) << "features " << entry.Available.Bits();
  }
}

TEST_F(BindingFixture, LaterEntryWithoutFeaturesWins) {
  Binding.Add(&LaterPortableKernel);
  Binding.Rebind({pfMMX, pfSSE2});
  EXPECT_EQ(Kernel(), 3);
}

TEST_F(BindingFixture, NoQualifyingVersionKeepsTheVariable) {
  TKernel kernel = nullptr;
  TFunctionBinding<TKernel> binding(&kernel, &MmxKernel);
  // The default is not listed and SSE2 is not available, so no version qualifies and the variable
  // still holds the MMX kernel, which returns 1.
  binding.Add(&Sse2Kernel, {pfSSE2});
  binding.Rebind({pfMMX});
  EXPECT_EQ(kernel(), 1);
}

TEST_F(BindingFixture, ClearDropsVersionsButKeepsTheChoice) {
  Binding.Rebind({pfSSE2});
  Binding.Clear();
  EXPECT_EQ(Binding.Count(), 0u);
  // With no versions left this rebind has nothing to choose from, so the SSE2 kernel picked
  // earlier stays.
  Binding.Rebind({});
  EXPECT_EQ(Kernel(), 2);
}

TEST_F(BindingFixture, ListFindsABindingByVariableOrByVersion) {
  TKernel otherKernel = nullptr;
  TFunctionBinding<TKernel> other(&otherKernel, &UnrelatedKernel);
  other.Add(&UnrelatedKernel);
  other.Add(&Sse2Kernel);  // shared with the first binding: list order decides
  TFunctionBindingList list;
  list.AddBinding(&Binding);
  list.AddBinding(&other);

  EXPECT_EQ(list.GetBindingByPointer(&Kernel), &Binding);
  EXPECT_EQ(list.GetBindingByPointer(&otherKernel), &other);
  EXPECT_EQ(list.GetBindingByPointer(&MmxKernel), &Binding);
  EXPECT_EQ(list.GetBindingByPointer(&UnrelatedKernel), &other);
  EXPECT_EQ(list.GetBindingByPointer(&Sse2Kernel), &Binding);
  EXPECT_EQ(list.GetBindingByPointer(&LaterPortableKernel), nullptr);
  int unrelatedVariable = 0;
  EXPECT_EQ(list.GetBindingByPointer(&unrelatedVariable), nullptr);
}

TEST_F(BindingFixture, ListRebindsEveryBinding) {
  TKernel otherKernel = nullptr;
  TFunctionBinding<TKernel> other(&otherKernel, &PortableKernel);
  other.Add(&MmxKernel, {pfMMX});
  TFunctionBindingList list;
  list.AddBinding(&Binding);
  list.AddBinding(&other);
  list.Rebind({pfMMX});
  EXPECT_EQ(Kernel(), 1);
  EXPECT_EQ(otherKernel(), 1);
}

TEST_F(BindingFixture, ListRemovesEveryOccurrence) {
  TFunctionBindingList list;
  list.AddBinding(&Binding);
  list.AddBinding(&Binding);
  EXPECT_EQ(list.Count(), 2u);
  list.RemoveBinding(&Binding);
  EXPECT_FALSE(list.HasBinding(&Binding));
  EXPECT_EQ(list.Count(), 0u);
}

TEST(FunctionBinding, DestructionLeavesEveryListAndTheRegistry) {
  TKernel kernel = nullptr;
  auto binding = std::make_unique<TFunctionBinding<TKernel>>(&kernel, &PortableKernel);
  TFunctionBindingList first;
  TFunctionBindingList second;
  first.AddBinding(binding.get());
  second.AddBinding(binding.get());
  second.AddBinding(binding.get());
  const TCustomFunctionBinding* address = binding.get();
  EXPECT_TRUE(Contains(RegisteredBindings(), address));

  // After this the address serves only as a search key; the object behind it no longer exists.
  binding.reset();
  EXPECT_FALSE(first.HasBinding(address));
  EXPECT_FALSE(second.HasBinding(address));
  EXPECT_EQ(second.Count(), 0u);
  EXPECT_FALSE(Contains(RegisteredBindings(), address));
  EXPECT_EQ(kernel, &PortableKernel) << "the variable keeps its last version";
}

TEST(FunctionBinding, ListsAreRegisteredForTheirLifetime) {
  const TFunctionBindingList* address = nullptr;
  {
    TFunctionBindingList list;
    address = &list;
    EXPECT_TRUE(Contains(RegisteredBindingLists(), address));
  }
  EXPECT_FALSE(Contains(RegisteredBindingLists(), address));
}
