// SPDX-License-Identifier: GPL-3.0-or-later
// Names of the enumeration members as declarations spell them, and the
// capability texts of effCanDo.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/Qor_Declarations.h"
#include "vst/Qor_VSTEffect.h"

struct TIdentifierName {
  const char* Name;
  int32_t Value;
};

std::span<const TIdentifierName> EffFlagNames();
std::span<const TIdentifierName> CanDoNames();
std::span<const TIdentifierName> PluginCategoryNames();
std::span<const TIdentifierName> ProcessPrecisionNames();

// The capability text of a member, e.g. "2in2out" for vcd2in2out.
const char* CanDoText(TVstCanDo canDo);

// The value of a declared identifier, or of a declared set as bits (bit n for
// member n); raises EPropertyError for a name the table does not have.
int32_t IdentifierValue(std::span<const TIdentifierName> names, const TDeclaredProperty& property);
uint32_t IdentifierSetBits(std::span<const TIdentifierName> names, const TDeclaredProperty& property);
