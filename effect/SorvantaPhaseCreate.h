// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the module of this build, for either format's entry.
#pragma once

#include "effect/SorvantaPhaseDSP.h"

// The declared module with this build's channels and unique ID, connected to
// the host callback; null on any failure.
TSorvantaPhaseModule* CreateSorvantaPhaseModule(TAudioMasterCallbackFunc audioMaster) noexcept;
