// SPDX-License-Identifier: GPL-3.0-or-later
#include "Qor_VSTModuleWithPrograms.h"

TVSTModuleWithPrograms::TVSTModuleWithPrograms() = default;

TVSTModuleWithPrograms::~TVSTModuleWithPrograms() = default;
