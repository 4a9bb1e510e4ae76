// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/Progress.h"

#include <algorithm>
#include <ostream>

#include "platform/Qor_Terminal.h"

namespace {
// Redraws one text line in place, starting with a carriage return, whenever the whole percentage
// changes. FDrawnPercent starts at -1, so the first visible Update draws even at 0.
constexpr int kBarWidth = 40;
constexpr int kFullPercent = 100;
}  // namespace

ProgressBar::ProgressBar(std::ostream& Out, std::string Label, int64_t Total)
    : FOut(Out), FLabel(std::move(Label)), FTotal(Total), FShown(Total > 0 && StandardErrorIsTerminal()) {}

ProgressBar::~ProgressBar() {
  // The 8 covers " [", "] " and up to "100%".
  if (FShown && FDrawnPercent >= 0) FOut << '\r' << std::string(FLabel.size() + kBarWidth + 8, ' ') << '\r' << std::flush;
}

void ProgressBar::Update(int64_t Done) {
  if (!FShown) return;
  // FTotal is above 0 here, because FShown requires it.
  const int Percent = static_cast<int>(std::clamp<int64_t>(Done * kFullPercent / FTotal, 0, kFullPercent));
  if (Percent == FDrawnPercent) return;
  FDrawnPercent = Percent;
  const int Filled = Percent * kBarWidth / kFullPercent;
  FOut << '\r' << FLabel << " [" << std::string(static_cast<std::size_t>(Filled), '#')
       << std::string(static_cast<std::size_t>(kBarWidth - Filled), '.') << "] " << Percent << '%' << std::flush;
}
