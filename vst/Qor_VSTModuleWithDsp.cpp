// SPDX-License-Identifier: GPL-3.0-or-later
#include "Qor_VSTModuleWithDsp.h"

TDspVSTModule::TDspVSTModule() = default;

TDspVSTModule::~TDspVSTModule() = default;
