// SPDX-License-Identifier: GPL-3.0-or-later
// In-place element-wise arithmetic on sample blocks, called through bound
// kernel pointers (D is the destination array, S the source, x a scalar).
#pragma once

#include <cstddef>

#include "dsp/Qor_Bindings.h"

template <class T>
using TBlockArrayOperation = void (*)(T* destination, const T* source, std::size_t count);
template <class T>
using TBlockScalarOperation = void (*)(T* destination, T value, std::size_t count);

// D += S
extern TBlockArrayOperation<float> BlockAdditionInplace32;
extern TBlockArrayOperation<double> BlockAdditionInplace64;
// D -= S
extern TBlockArrayOperation<float> BlockSubtractInplace32;
extern TBlockArrayOperation<double> BlockSubtractInplace64;
// D := S - D
extern TBlockArrayOperation<float> BlockReverseSubtractInplace32;
extern TBlockArrayOperation<double> BlockReverseSubtractInplace64;
// D += x
extern TBlockScalarOperation<float> BlockOffsetInplace32;
extern TBlockScalarOperation<double> BlockOffsetInplace64;
// D *= S
extern TBlockArrayOperation<float> BlockMultiplyInplace32;
extern TBlockArrayOperation<double> BlockMultiplyInplace64;
// D /= S
extern TBlockArrayOperation<float> BlockDivideInplace32;
extern TBlockArrayOperation<double> BlockDivideInplace64;
// D := S / D
extern TBlockArrayOperation<float> BlockReverseDivideInplace32;
extern TBlockArrayOperation<double> BlockReverseDivideInplace64;
// D *= x
extern TBlockScalarOperation<float> BlockScaleInplace32;
extern TBlockScalarOperation<double> BlockScaleInplace64;

// The sixteen bindings above, for rebinding them together.
TFunctionBindingList& BlockArithmeticBindings();
