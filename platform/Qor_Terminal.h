// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a tool's output goes to a person at a terminal (for progress displays).
#pragma once

bool StandardErrorIsTerminal();
