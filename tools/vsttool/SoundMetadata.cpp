// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/SoundMetadata.h"

#include <algorithm>

namespace {

// Copies the non-audio records of an open sound file into a plain value, sets such a value on
// another file, and puts losses into words. ReadMetadata fills a SoundMetadata, WriteMetadata
// hands it to an output, and MissingMetadata compares a wanted value with a held one, such as one
// read back from that output. The table of string types decides which tags are read and what they
// are called, so a new tag needs only a new row. An absent record stays empty, which is how the
// other functions tell that there is nothing to write or miss.
struct StringType {
  int Type;
  const char* Name;
};

constexpr StringType kStringTypes[] = {
    {SF_STR_TITLE, "title"},     {SF_STR_COPYRIGHT, "copyright"}, {SF_STR_SOFTWARE, "software"},
    {SF_STR_ARTIST, "artist"},   {SF_STR_COMMENT, "comment"},     {SF_STR_DATE, "date"},
    {SF_STR_ALBUM, "album"},     {SF_STR_LICENSE, "license"},     {SF_STR_TRACKNUMBER, "tracknumber"},
    {SF_STR_GENRE, "genre"},
};

// Room for a coding history far longer than the 256 characters of
// libsndfile's own record, and within the 16 kB it takes back.
constexpr std::size_t kCodingHistoryBytes = 16000;
using LongBroadcastInfo = SF_BROADCAST_INFO_VAR(kCodingHistoryBytes);

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& Items) {
  std::string Text;
  // The test for index 0 comes first, so a single item stays bare although it is also the last. Of
  // three items, the second gets ", " and the third " and ".
  for (std::size_t Index = 0; Index < Items.size(); ++Index)
    Text += (Index == 0 ? "" : Index + 1 == Items.size() ? " and " : ", ") + Items[Index];
  return Text;
}

}  // namespace

SoundMetadata ReadMetadata(SNDFILE* File) {
  SoundMetadata Metadata;
  for (const StringType& String : kStringTypes)
    if (const char* Text = sf_get_string(File, String.Type)) Metadata.Strings.emplace_back(String.Type, Text);

  std::vector<std::byte> Broadcast(sizeof(LongBroadcastInfo));
  // The buffer moves into Metadata only on success, so an empty Broadcast means that the file gave
  // none.
  if (sf_command(File, SFC_GET_BROADCAST_INFO, Broadcast.data(), static_cast<int>(Broadcast.size())) == SF_TRUE)
    Metadata.Broadcast = std::move(Broadcast);

  std::uint32_t CueCount = 0;
  if (sf_command(File, SFC_GET_CUE_COUNT, &CueCount, sizeof(CueCount)) == SF_TRUE && CueCount > 0) {
    // The record is a 32-bit count followed by the points, so its size depends on the count asked
    // for just before.
    std::vector<std::byte> Cues(sizeof(std::uint32_t) + CueCount * sizeof(SF_CUE_POINT));
    if (sf_command(File, SFC_GET_CUE, Cues.data(), static_cast<int>(Cues.size())) == SF_TRUE) {
      // Bytes and count are set together, so a count above zero guarantees filled Cues;
      // WriteMetadata relies on that.
      Metadata.Cues = std::move(Cues);
      Metadata.CueCount = CueCount;
    }
  }

  SF_INSTRUMENT Instrument{};
  if (sf_command(File, SFC_GET_INSTRUMENT, &Instrument, sizeof(Instrument)) == SF_TRUE) Metadata.Instrument = Instrument;
  return Metadata;
}

void WriteMetadata(SNDFILE* File, const SoundMetadata& Metadata) {
  for (const auto& [Type, Text] : Metadata.Strings) sf_set_string(File, Type, Text.c_str());
  // libsndfile's commands take their records by non-const pointer; they only read them.
  auto Record = [](const std::vector<std::byte>& Bytes) { return const_cast<std::byte*>(Bytes.data()); };
  if (!Metadata.Broadcast.empty())
    sf_command(File, SFC_SET_BROADCAST_INFO, Record(Metadata.Broadcast), static_cast<int>(Metadata.Broadcast.size()));
  if (Metadata.CueCount > 0)
    sf_command(File, SFC_SET_CUE, Record(Metadata.Cues), static_cast<int>(Metadata.Cues.size()));
  if (Metadata.Instrument) {
    SF_INSTRUMENT Instrument = *Metadata.Instrument;
    sf_command(File, SFC_SET_INSTRUMENT, &Instrument, sizeof(Instrument));
  }
}

std::string MissingMetadata(const SoundMetadata& Wanted, const SoundMetadata& Held) {
  std::string Tags;
  for (const auto& String : Wanted.Strings) {
    const int Type = String.first;
    // Tags are matched by type alone: a text that changed under the same type does not count as
    // missing. The name lookup needs each wanted type to be in kStringTypes, which holds for
    // whatever ReadMetadata returned.
    if (std::ranges::none_of(Held.Strings, [Type](const auto& Kept) { return Kept.first == Type; }))
      Tags += (Tags.empty() ? "" : ", ") + std::string(std::ranges::find(kStringTypes, Type, &StringType::Type)->Name);
  }
  std::vector<std::string> Missing;
  if (!Tags.empty()) Missing.push_back("tags (" + Tags + ")");
  if (!Wanted.Broadcast.empty() && Held.Broadcast.empty()) Missing.emplace_back("broadcast info");
  if (Wanted.CueCount > Held.CueCount) {
    // With 5 points wanted and 3 held this reports "2 cue points". More points held than wanted is
    // no loss, and the outer test keeps the unsigned difference from wrapping.
    const std::uint32_t Lost = Wanted.CueCount - Held.CueCount;
    Missing.push_back(std::to_string(Lost) + (Lost == 1 ? " cue point" : " cue points"));
  }
  if (Wanted.Instrument && !Held.Instrument) Missing.emplace_back("instrument with its loops");
  return Listed(Missing);
}
