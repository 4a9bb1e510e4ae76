// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "dsp/Qor_BlockArithmetrics.h"

namespace {

// Checks in-place block kernels, which combine a destination array with a second array or with one
// scalar, against a lambda applied element by element. Each case pairs a kernel with its lambda,
// and the two checkers run the cases over several counts, comparing first the results and then the
// guard elements behind them. A last test checks that the bindings of all sixteen kernel variables
// are in one list.
template <class T>
struct ArrayCase {
  const char* Name;
  // Points at the kernel variable rather than at a function, so the version is read at the call
  // and not when the table is built.
  TBlockArrayOperation<T>* Kernel;
  std::function<T(T destination, T source)> Expected;
};

template <class T>
struct ScalarCase {
  const char* Name;
  TBlockScalarOperation<T>* Kernel;
  std::function<T(T destination, T value)> Expected;
};

// The same seed and count give the same block, so a failure can be repeated. The quotient of two
// elements stays between 1/16 and 16 in size.
template <class T>
std::vector<T> RandomBlock(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  // Away from zero so that the divisions stay finite.
  std::uniform_real_distribution<T> magnitude(0.25, 4.0);
  std::bernoulli_distribution negative(0.5);
  std::vector<T> block(count);
  for (T& value : block) value = negative(generator) ? -magnitude(generator) : magnitude(generator);
  return block;
}

// Odd sizes catch vector loops that lose their tail.
constexpr std::size_t Counts[] = {1, 3, 7, 16, 33, 1023};
// Guard elements beyond the count must stay untouched.
constexpr std::size_t Guard = 4;

template <class T>
void CheckArrayKernels(const std::vector<ArrayCase<T>>& cases) {
  for (const auto& entry : cases) {
    for (std::size_t count : Counts) {
      SCOPED_TRACE(::testing::Message() << entry.Name << " count " << count);
      // Different seeds keep destination and source apart; with equal blocks a swapped subtraction
      // would give 0 either way.
      std::vector<T> destination = RandomBlock<T>(count + Guard, 1);
      const std::vector<T> source = RandomBlock<T>(count + Guard, 2);
      // The kernel overwrites its first operand, so the expected values need this copy.
      const std::vector<T> original = destination;
      (*entry.Kernel)(destination.data(), source.data(), count);
      // Exact comparison is possible because each element results from a single operation, with no
      // sum whose order could change the rounding.
      for (std::size_t index = 0; index < count; ++index)
        ASSERT_EQ(destination[index], entry.Expected(original[index], source[index])) << "at " << index;
      for (std::size_t index = count; index < count + Guard; ++index) ASSERT_EQ(destination[index], original[index]);
    }
    // With count 0 the kernel must write nothing, even though the pointers are valid.
    std::vector<T> untouched = RandomBlock<T>(Guard, 3);
    const std::vector<T> copy = untouched;
    (*entry.Kernel)(untouched.data(), copy.data(), 0);
    EXPECT_EQ(untouched, copy) << entry.Name << " with count 0";
  }
}

template <class T>
void CheckScalarKernels(const std::vector<ScalarCase<T>>& cases) {
  // The value is -(1 + 1/4 + 1/8), exact in float and double, so the scalar itself is not rounded.
  const T value = T(-1.375);
  for (const auto& entry : cases) {
    for (std::size_t count : Counts) {
      SCOPED_TRACE(::testing::Message() << entry.Name << " count " << count);
      std::vector<T> destination = RandomBlock<T>(count + Guard, 4);
      const std::vector<T> original = destination;
      (*entry.Kernel)(destination.data(), value, count);
      for (std::size_t index = 0; index < count; ++index)
        ASSERT_EQ(destination[index], entry.Expected(original[index], value)) << "at " << index;
      for (std::size_t index = count; index < count + Guard; ++index) ASSERT_EQ(destination[index], original[index]);
    }
  }
}

}  // namespace

TEST(BlockArithmetic, ArrayKernelsMatchAPlainLoop) {
  // The lambdas take the destination first, so the reverse forms show the operand order: with d =
  // 2 and s = 6, S - D gives 4 and S / D gives 3.
  CheckArrayKernels<float>({
      {"D += S", &BlockAdditionInplace32, [](float d, float s) { return d + s; }},
      {"D -= S", &BlockSubtractInplace32, [](float d, float s) { return d - s; }},
      {"D := S - D", &BlockReverseSubtractInplace32, [](float d, float s) { return s - d; }},
      {"D *= S", &BlockMultiplyInplace32, [](float d, float s) { return d * s; }},
      {"D /= S", &BlockDivideInplace32, [](float d, float s) { return d / s; }},
      {"D := S / D", &BlockReverseDivideInplace32, [](float d, float s) { return s / d; }},
  });
  CheckArrayKernels<double>({
      {"D += S", &BlockAdditionInplace64, [](double d, double s) { return d + s; }},
      {"D -= S", &BlockSubtractInplace64, [](double d, double s) { return d - s; }},
      {"D := S - D", &BlockReverseSubtractInplace64, [](double d, double s) { return s - d; }},
      {"D *= S", &BlockMultiplyInplace64, [](double d, double s) { return d * s; }},
      {"D /= S", &BlockDivideInplace64, [](double d, double s) { return d / s; }},
      {"D := S / D", &BlockReverseDivideInplace64, [](double d, double s) { return s / d; }},
  });
}

TEST(BlockArithmetic, ScalarKernelsMatchAPlainLoop) {
  CheckScalarKernels<float>({
      {"D += x", &BlockOffsetInplace32, [](float d, float x) { return d + x; }},
      {"D *= x", &BlockScaleInplace32, [](float d, float x) { return d * x; }},
  });
  CheckScalarKernels<double>({
      {"D += x", &BlockOffsetInplace64, [](double d, double x) { return d + x; }},
      {"D *= x", &BlockScaleInplace64, [](double d, double x) { return d * x; }},
  });
}

TEST(BlockArithmetic, AllSixteenAreBoundAndFoundThroughTheirList) {
  TFunctionBindingList& list = BlockArithmeticBindings();
  EXPECT_EQ(list.Count(), 16u);
  const void* variables[] = {&BlockAdditionInplace32,        &BlockAdditionInplace64,      &BlockSubtractInplace32,
                             &BlockSubtractInplace64,        &BlockReverseSubtractInplace32, &BlockReverseSubtractInplace64,
                             &BlockOffsetInplace32,          &BlockOffsetInplace64,        &BlockMultiplyInplace32,
                             &BlockMultiplyInplace64,        &BlockDivideInplace32,        &BlockDivideInplace64,
                             &BlockReverseDivideInplace32,   &BlockReverseDivideInplace64, &BlockScaleInplace32,
                             &BlockScaleInplace64};
  for (const void* variable : variables) {
    const TCustomFunctionBinding* binding = list.GetBindingByPointer(variable);
    ASSERT_NE(binding, nullptr);
    // A single version without required features can be chosen by a rebind with an empty feature
    // set too.
    EXPECT_EQ(binding->Count(), 1u);
    EXPECT_TRUE(binding->Entry(0).RequiredFeatures.Empty());
  }
  // The left argument is the function the variable holds, the right one is the variable's address;
  // both must lead to the same binding.
  EXPECT_EQ(list.GetBindingByPointer(BlockAdditionInplace32), list.GetBindingByPointer(&BlockAdditionInplace32));
}
