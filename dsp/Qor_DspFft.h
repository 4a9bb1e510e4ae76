// SPDX-License-Identifier: GPL-3.0-or-later
// The real FFT the system uses, whatever its back end: consumers name these
// and never the back end's classes, so changing it touches this file and the
// build alone.
#pragma once

#include "dsp/Qor_DspFftReal2ComplexFftw.h"

using TRealFft32 = TFftReal2ComplexFftwFloat32;
using TRealFft64 = TFftReal2ComplexFftwFloat64;
