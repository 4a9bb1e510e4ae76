// SPDX-License-Identifier: GPL-3.0-or-later
// What an audio file holds besides its samples, as libsndfile reads and
// writes it: the string tags, the broadcast extension (whose time reference
// puts a file back at its place on a timeline), cue points and the
// instrument with its loops. Carried from a render's input to its output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sndfile.h>

struct SoundMetadata {
  // By libsndfile's string type (SF_STR_TITLE, ...), in the order of its list.
  std::vector<std::pair<int, std::string>> Strings;
  // The records as libsndfile hands them over; their length follows their content.
  std::vector<std::byte> Broadcast;
  std::vector<std::byte> Cues;
  std::uint32_t CueCount = 0;
  std::optional<SF_INSTRUMENT> Instrument;

  bool Empty() const { return Strings.empty() && Broadcast.empty() && CueCount == 0 && !Instrument; }
};

SoundMetadata ReadMetadata(SNDFILE* File);
// Before the first sample: some formats write it into their header. What the
// format has no place for is left out, often without a word from libsndfile.
void WriteMetadata(SNDFILE* File, const SoundMetadata& Metadata);

// What of Wanted is not in Held, in words ("tags (title, artist), 2 cue
// points and instrument with its loops"); empty when Held has it all.
std::string MissingMetadata(const SoundMetadata& Wanted, const SoundMetadata& Held);
