// SPDX-License-Identifier: GPL-3.0-or-later
// An independent double-precision model of the phase rotator's filter: the
// half spectrum written down bin by bin, a direct inverse DFT, the centring
// and a Blackman window from its closed form.
#pragma once

#include <vector>

// The design angle in radians for an angle in degrees, wrapped into (-pi, pi].
double ReferenceAngle(float Degrees);

// The Length taps of the kernel, time zero at tap Length / 2.
std::vector<double> ReferenceKernel(float Degrees, bool SuppressRinging, int Length);
