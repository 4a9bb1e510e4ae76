// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Qor_BlockArithmetrics.h"

#include <functional>
#include <memory>

namespace {

// Portable versions. Every element is one operation, correctly rounded in the
// element width: a wider intermediate rounded back would give the same value.
// The loops run from the last element to the first.
template <class T, class TOperation>
void ApplyArray(T* destination, const T* source, std::size_t count) {
  const TOperation operation;
  for (std::size_t index = count; index-- > 0;) destination[index] = operation(destination[index], source[index]);
}

template <class T, class TOperation>
void ApplyScalar(T* destination, T value, std::size_t count) {
  const TOperation operation;
  for (std::size_t index = count; index-- > 0;) destination[index] = operation(destination[index], value);
}

// D := S - D and D := S / D with the operands in the order of the loop body.
template <class T>
struct ReverseMinus {
  T operator()(T destination, T source) const { return source - destination; }
};
template <class T>
struct ReverseDivides {
  T operator()(T destination, T source) const { return source / destination; }
};

}  // namespace

TBlockArrayOperation<float> BlockAdditionInplace32 = &ApplyArray<float, std::plus<float>>;
TBlockArrayOperation<double> BlockAdditionInplace64 = &ApplyArray<double, std::plus<double>>;
TBlockArrayOperation<float> BlockSubtractInplace32 = &ApplyArray<float, std::minus<float>>;
TBlockArrayOperation<double> BlockSubtractInplace64 = &ApplyArray<double, std::minus<double>>;
TBlockArrayOperation<float> BlockReverseSubtractInplace32 = &ApplyArray<float, ReverseMinus<float>>;
TBlockArrayOperation<double> BlockReverseSubtractInplace64 = &ApplyArray<double, ReverseMinus<double>>;
TBlockScalarOperation<float> BlockOffsetInplace32 = &ApplyScalar<float, std::plus<float>>;
TBlockScalarOperation<double> BlockOffsetInplace64 = &ApplyScalar<double, std::plus<double>>;
TBlockArrayOperation<float> BlockMultiplyInplace32 = &ApplyArray<float, std::multiplies<float>>;
TBlockArrayOperation<double> BlockMultiplyInplace64 = &ApplyArray<double, std::multiplies<double>>;
TBlockArrayOperation<float> BlockDivideInplace32 = &ApplyArray<float, std::divides<float>>;
TBlockArrayOperation<double> BlockDivideInplace64 = &ApplyArray<double, std::divides<double>>;
TBlockArrayOperation<float> BlockReverseDivideInplace32 = &ApplyArray<float, ReverseDivides<float>>;
TBlockArrayOperation<double> BlockReverseDivideInplace64 = &ApplyArray<double, ReverseDivides<double>>;
TBlockScalarOperation<float> BlockScaleInplace32 = &ApplyScalar<float, std::multiplies<float>>;
TBlockScalarOperation<double> BlockScaleInplace64 = &ApplyScalar<double, std::multiplies<double>>;

namespace {

// The bindings of this unit, made at load; the portable version is the
// default and the only entry of each.
class TBlockArithmeticBindings {
 public:
  TBlockArithmeticBindings() {
    Bind(&BlockAdditionInplace32);
    Bind(&BlockAdditionInplace64);
    Bind(&BlockSubtractInplace32);
    Bind(&BlockSubtractInplace64);
    Bind(&BlockReverseSubtractInplace32);
    Bind(&BlockReverseSubtractInplace64);
    Bind(&BlockOffsetInplace32);
    Bind(&BlockOffsetInplace64);
    Bind(&BlockMultiplyInplace32);
    Bind(&BlockMultiplyInplace64);
    Bind(&BlockDivideInplace32);
    Bind(&BlockDivideInplace64);
    Bind(&BlockReverseDivideInplace32);
    Bind(&BlockReverseDivideInplace64);
    Bind(&BlockScaleInplace32);
    Bind(&BlockScaleInplace64);
    FList.RebindProcessorSpecific();
  }

  TFunctionBindingList& List() { return FList; }

 private:
  // The variables start at their portable version (constant initialisation),
  // so that version is what the binding records as default and entry.
  template <class TFunction>
  void Bind(TFunction* prototype) {
    const TFunction portable = *prototype;
    auto binding = std::make_unique<TFunctionBinding<TFunction>>(prototype, portable);
    binding->Add(portable);
    FList.AddBinding(binding.get());
    FBindings.push_back(std::move(binding));
  }

  TFunctionBindingList FList;
  std::vector<std::unique_ptr<TCustomFunctionBinding>> FBindings;
};

TBlockArithmeticBindings& Bindings() {
  static TBlockArithmeticBindings bindings;
  return bindings;
}

// Bind at load, not only on the first call of BlockArithmeticBindings.
[[maybe_unused]] const TBlockArithmeticBindings& LoadTimeBindings = Bindings();

}  // namespace

TFunctionBindingList& BlockArithmeticBindings() { return Bindings().List(); }
