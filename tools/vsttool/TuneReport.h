// SPDX-License-Identifier: GPL-3.0-or-later
// What vsttool tune prints: the value found, how well the tracks then agree
// and what to do with it in a host or with render; or as one JSON object.
#pragma once

#include <iosfwd>
#include <string>

#include "tools/vsttool/Tuning.h"

// Output: the file tune rendered, or empty.
void PrintTuneReport(std::ostream& Out, const TuneJob& Job, const TuneOutcome& Outcome, const std::string& Output);
void PrintTuneJson(std::ostream& Out, const TuneJob& Job, const TuneOutcome& Outcome);
