// SPDX-License-Identifier: GPL-3.0-or-later
// Names parameterised tests after the Name field of their case, for
// INSTANTIATE_TEST_SUITE_P: readable names that stay put when cases are added.
#pragma once

#include <string>

inline constexpr auto CaseName = [](const auto& Info) { return std::string(Info.param.Name); };
