// SPDX-License-Identifier: GPL-3.0-or-later
// The versions of the blending kernels, one set per instruction-set level;
// a null member means the level has no version of that kernel.
#pragma once

#include "gui/Qor_GuiBlend.h"

struct TBlendVersions {
  TBlendPixel BlendPixel;
  TBlendPixelInPlace BlendPixelInPlace;
  TBlendPixelRun BlendPixelRun;
  TBlendPixelLine BlendPixelLine;
  TCombinePixel CombinePixel;
  TCombinePixelInPlace CombinePixelInPlace;
  TCombinePixelRun CombinePixelRun;
  TCombinePixelLine CombinePixelLine;
  TBlendPixel MergePixel;
  TBlendPixelInPlace MergePixelInPlace;
  TBlendPixelLine MergePixelLine;
  TEndPixelBlending EndPixelBlending;
};

extern const TBlendVersions PortableBlendVersions;
#if defined(__SSE2__)
extern const TBlendVersions MmxBlendVersions;
extern const TBlendVersions Sse2BlendVersions;
#endif
