// SPDX-License-Identifier: GPL-3.0-or-later
// Per-pixel colour arithmetic, called through process-wide entries that are
// bound once to the best version the processor runs (portable, MMX, SSE2).
//
// Callers make any number of kernel calls and then call EndPixelBlending
// once, before floating-point work: the MMX versions leave the multimedia
// state in use.
#pragma once

#include <cstdint>

#include "gui/Qor_GuiTypes.h"

class TFunctionBindingList;

// Weights W are 0 to 255; counts are signed, and a count <= 0 touches nothing.
using TBlendPixel = TPixel32 (*)(TPixel32 foreground, TPixel32 background);
using TBlendPixelInPlace = void (*)(TPixel32 foreground, TPixel32* background);
using TBlendPixelRun = void (*)(TPixel32 foreground, TPixel32* row, std::int32_t count);
using TBlendPixelLine = void (*)(const TPixel32* source, TPixel32* destination, std::int32_t count);
using TCombinePixel = TPixel32 (*)(TPixel32 foreground, TPixel32 background, std::int32_t weight);
using TCombinePixelInPlace = void (*)(TPixel32 foreground, TPixel32* background, std::int32_t weight);
using TCombinePixelRun = void (*)(TPixel32 foreground, TPixel32* row, std::int32_t count, std::int32_t weight);
using TCombinePixelLine = void (*)(const TPixel32* source, TPixel32* destination, std::int32_t count,
                                   std::int32_t weight);
using TEndPixelBlending = void (*)();

extern TBlendPixel BlendPixel;
extern TBlendPixelInPlace BlendPixelInPlace;
extern TBlendPixelRun BlendPixelRun;
extern TBlendPixelLine BlendPixelLine;
extern TCombinePixel CombinePixel;
extern TCombinePixelInPlace CombinePixelInPlace;
extern TCombinePixelRun CombinePixelRun;
extern TCombinePixelLine CombinePixelLine;
extern TBlendPixel MergePixel;
extern TBlendPixelInPlace MergePixelInPlace;
extern TBlendPixelLine MergePixelLine;
extern TEndPixelBlending EndPixelBlending;

// 256 entries of eight 16-bit lanes all equal to the entry's index; the
// vector kernels load their weights from it (16-byte aligned).
struct alignas(16) TAlphaWeightEntry {
  std::uint16_t Lanes[8];
};
extern const TAlphaWeightEntry* const AlphaWeightTable;
// Entry 255: the bias added before the final shift of the vector mix.
extern const TAlphaWeightEntry* const RoundingBias;

// The twelve bindings, in creation order; tests and benchmarks rebind them.
TFunctionBindingList& BlendBindings();

// Ends a series of kernel calls in a scope, also when an exception leaves it.
class TPixelBlendingScope {
 public:
  TPixelBlendingScope() = default;
  ~TPixelBlendingScope() { EndPixelBlending(); }
  TPixelBlendingScope(const TPixelBlendingScope&) = delete;
  TPixelBlendingScope& operator=(const TPixelBlendingScope&) = delete;
};
