// SPDX-License-Identifier: GPL-3.0-or-later
// Where the editor tests touch the phase rotator's editor, and what it starts with.
#pragma once

constexpr float InitialPhase = 45.0f;
constexpr float AngleTolerance = 1e-3f;
// A point on the dial away from the lettering.
constexpr int DialX = 60;
constexpr int DialY = 200;
// Inside the lettering in the dial window and below the dial.
constexpr int TitleLinkX = 150, TitleLinkY = 145;
constexpr int MakerLinkX = 150, MakerLinkY = 237;
