// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/SoundFormats.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "platform/Qor_FilePath.h"
#include "tools/vsttool/CommandOptions.h"

namespace {

// Turns the output's name, the --format and --encoding names and the input's format into one
// libsndfile format code. ChooseOutputFormat comes first and settles the major format, perhaps
// with an encoding the name implies; OutputFormat then adds the encoding and checks it against the
// channels and rate. Names are looked up in lists asked of the linked libsndfile, with a fixed
// table behind them for codecs it may lack, so that an error can name the format. Nothing is
// cached: each lookup queries the library again.
struct NamedEncoding {
  const char* Name;
  int Encoding;
};

// The order here is the order in which error messages list the encodings.
constexpr NamedEncoding kEncodings[] = {
    {"pcm16", SF_FORMAT_PCM_16}, {"pcm24", SF_FORMAT_PCM_24},   {"pcm32", SF_FORMAT_PCM_32},  {"float", SF_FORMAT_FLOAT},
    {"double", SF_FORMAT_DOUBLE}, {"vorbis", SF_FORMAT_VORBIS}, {"opus", SF_FORMAT_OPUS},
};

struct NamedFormat {
  std::string Name;
  FormatChoice Choice;
};

// Formats that need libsndfile's external codecs, by the names they go by:
// what a build without them cannot write but should still name.
struct CodecFormat {
  const char* Name;
  FormatChoice Choice;
  const char* Title;
};

// An entry without an encoding leaves it 0, which OutputFormat takes as not implied by the name.
// The first entry of a major format also gives MajorFormatName its fallback title.
constexpr CodecFormat kCodecFormats[] = {
    {"flac", {SF_FORMAT_FLAC}, "FLAC"},
    {"ogg", {SF_FORMAT_OGG, SF_FORMAT_VORBIS}, "Ogg Vorbis"},
    {"oga", {SF_FORMAT_OGG}, "Ogg"},
    {"opus", {SF_FORMAT_OGG, SF_FORMAT_OPUS}, "Ogg Opus"},
    {"mp3", {SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III}, "MPEG Layer III"},
};

// A name people use that libsndfile's lists spell otherwise.
constexpr std::pair<const char*, int> kExtensionAliases[] = {{"aif", SF_FORMAT_AIFF}};

// Works without an open file, hence the null handle. The format field goes in as the index and
// comes back as the format code, so Info is set up afresh on each pass; entries the library
// refuses are skipped.
template <typename Visit>
void ForEachFormatInfo(int CountCommand, int InfoCommand, Visit&& Visitor) {
  int Count = 0;
  sf_command(nullptr, CountCommand, &Count, sizeof(Count));
  for (int Index = 0; Index < Count; ++Index) {
    SF_FORMAT_INFO Info{};
    Info.format = Index;
    if (sf_command(nullptr, InfoCommand, &Info, sizeof(Info)) == 0) Visitor(Info);
  }
}

// Every name this libsndfile writes by: a simple format's extension where it
// differs from its major format's (it then implies the encoding), each
// major format's own, and the aliases. Where two majors share an extension
// (WAV, NIST and WAVEX all say "wav") the lowest code, the oldest, wins.
std::vector<NamedFormat> KnownFormats() {
  std::vector<NamedFormat> Majors;
  for (const SF_FORMAT_INFO& Info : BuiltInMajorFormats())
    if (Info.extension) Majors.push_back({Info.extension, {Info.format}});
  // Puts the lowest code first, which lets it claim a shared extension when the majors are added
  // below.
  std::ranges::stable_sort(Majors, {}, [](const NamedFormat& Format) { return Format.Choice.Major; });
  std::vector<NamedFormat> Known;
  const auto Has = [&](const std::string& Name) {
    return std::ranges::any_of(Known, [&](const NamedFormat& Format) { return Format.Name == Name; });
  };
  // Simple formats are added ahead of the majors, so a name that implies an encoding keeps it.
  ForEachFormatInfo(SFC_GET_SIMPLE_FORMAT_COUNT, SFC_GET_SIMPLE_FORMAT, [&](const SF_FORMAT_INFO& Info) {
    const int Major = Info.format & SF_FORMAT_TYPEMASK;
    const bool OwnName = std::ranges::any_of(Majors, [&](const NamedFormat& Format) {
      return Format.Choice.Major == Major && Format.Name == Info.extension;
    });
    if (Info.extension && !OwnName && !Has(Info.extension))
      Known.push_back({Info.extension, {Major, Info.format & SF_FORMAT_SUBMASK}});
  });
  for (NamedFormat& Format : Majors)
    if (!Has(Format.Name)) Known.push_back(std::move(Format));
  // An alias is added only if its major format is already known, so it cannot offer something this
  // build does not write.
  for (const auto& Alias : kExtensionAliases) {
    const int Major = Alias.second;
    if (std::ranges::any_of(Known, [Major](const NamedFormat& Format) { return Format.Choice.Major == Major; }))
      Known.push_back({Alias.first, {Major}});
  }
  return Known;
}

// The choice a name makes, also of a codec format this build lacks.
std::optional<FormatChoice> FormatNamed(const std::string& Name) {
  // Makes the lookup ignore case: FLAC and flac are the same name.
  const std::string Lower = Lowered(Name);
  for (const NamedFormat& Format : KnownFormats())
    if (Format.Name == Lower) return Format.Choice;
  // Reached only for names the library does not list. The choice may be unwritable, which is why
  // ChooseOutputFormat passes results through BuiltIn.
  for (const CodecFormat& Format : kCodecFormats)
    if (Lower == Format.Name) return Format.Choice;
  return std::nullopt;
}

// Raises std::runtime_error, naming the format, where this build lacks its codec.
FormatChoice BuiltIn(const FormatChoice& Choice) {
  if (std::ranges::any_of(BuiltInMajorFormats(), [&](const SF_FORMAT_INFO& Info) { return Info.format == Choice.Major; }))
    return Choice;
  // Compares the encoding too, since several entries share the Ogg major: opus is then reported as
  // Ogg Opus and not as Ogg Vorbis.
  const auto Codec = std::ranges::find_if(kCodecFormats, [&](const CodecFormat& Format) {
    return Format.Choice.Major == Choice.Major && Format.Choice.Encoding == Choice.Encoding;
  });
  throw std::runtime_error("this libsndfile was built without " +
                           (Codec != std::end(kCodecFormats) ? std::string(Codec->Title) : MajorFormatName(Choice.Major)) +
                           " (no external codecs): choose another format, such as wav or w64");
}

// Lists what this build writes; a codec it lacks is left out, though FormatNamed still recognises
// the name.
std::string KnownNames() {
  std::vector<std::string> Sorted;
  for (const NamedFormat& Format : KnownFormats()) Sorted.push_back(Format.Name);
  std::ranges::sort(Sorted);
  std::string Names;
  for (const std::string& Name : Sorted) Names += (Names.empty() ? "" : ", ") + Name;
  return Names;
}

std::optional<FormatChoice> FormatOfExtension(const std::string& Path) {
  const std::string Extension = Utf8FromPath(PathFromUtf8(Path).extension());
  // The extension includes its dot, so fewer than two characters means none or a bare dot. For
  // out.flac, substr(1) passes on flac.
  if (Extension.size() < 2) return std::nullopt;
  return FormatNamed(Extension.substr(1));
}

// What a major format writes when neither a name nor the input's encoding suits it.
int DefaultEncoding(int Major) {
  // FLAC stores integer samples only, so it cannot share the float default.
  switch (Major) {
    case SF_FORMAT_FLAC: return SF_FORMAT_PCM_24;
    case SF_FORMAT_OGG: return SF_FORMAT_VORBIS;
    case SF_FORMAT_MPEG: return SF_FORMAT_MPEG_LAYER_III;
    default: return SF_FORMAT_FLOAT;
  }
}

// A rate and channel count every encoding takes: where it fails too, the encoding is what does not fit.
constexpr int kPlainChannels = 1, kPlainRate = 48000;

// Asks libsndfile whether the combination is valid without creating a file.
bool Writes(int Format, int Channels, int SampleRate) {
  SF_INFO Info{};
  Info.format = Format;
  Info.channels = Channels;
  Info.samplerate = SampleRate;
  return sf_format_check(&Info) != 0;
}

// The named encodings the major format takes at these channels and rate: "pcm16, pcm24".
std::string EncodingsOf(int Major, int Channels, int SampleRate) {
  std::string Names;
  for (const NamedEncoding& Entry : kEncodings)
    if (Writes(Major | Entry.Encoding, Channels, SampleRate)) Names += (Names.empty() ? "" : ", ") + std::string(Entry.Name);
  return Names;
}

// Matches the exact lower-case spelling, unlike format names: PCM16 is unknown here.
int EncodingNamed(const std::string& Name) {
  for (const NamedEncoding& Entry : kEncodings)
    if (Name == Entry.Name) return Entry.Encoding;
  std::string Known;
  for (const NamedEncoding& Entry : kEncodings) Known += (Known.empty() ? "" : ", ") + std::string(Entry.Name);
  throw std::invalid_argument("unknown encoding '" + Name + "' (known: " + Known + ")");
}

}  // namespace

bool IsFloatingPoint(int Format) {
  // The mask drops the major format and leaves the encoding, so the test works for any container.
  const int Encoding = Format & SF_FORMAT_SUBMASK;
  return Encoding == SF_FORMAT_FLOAT || Encoding == SF_FORMAT_DOUBLE;
}

std::vector<SF_FORMAT_INFO> BuiltInMajorFormats() {
  std::vector<SF_FORMAT_INFO> Formats;
  ForEachFormatInfo(SFC_GET_FORMAT_MAJOR_COUNT, SFC_GET_FORMAT_MAJOR,
                    [&](const SF_FORMAT_INFO& Info) { Formats.push_back(Info); });
  return Formats;
}

std::string MajorFormatName(int Major) {
  SF_FORMAT_INFO Info{};
  Info.format = Major;
  // The library's own name comes first; the codec table serves formats it does not know, and a
  // code found in neither gives "unknown".
  if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &Info, sizeof(Info)) == 0 && Info.name) return Info.name;
  for (const CodecFormat& Format : kCodecFormats)
    if (Format.Choice.Major == Major) return Format.Title;
  return "unknown";
}

FormatChoice ChooseOutputFormat(const std::string& Path, int InputFormat, const std::string& FormatName,
                                std::ostream& Notes) {
  // Worked out even when --format is given, because the two are checked against each other.
  const std::optional<FormatChoice> FromExtension = FormatOfExtension(Path);
  if (!FormatName.empty()) {
    const std::optional<FormatChoice> Named = FormatNamed(FormatName);
    if (!Named) throw std::invalid_argument("unknown format '" + FormatName + "' (known: " + KnownNames() + ")");
    // Only the major formats have to agree: out.ogg with --format opus passes, as both are Ogg,
    // and the named choice supplies the Opus encoding.
    if (FromExtension && FromExtension->Major != Named->Major)
      throw std::invalid_argument(Path + " is named as " + MajorFormatName(FromExtension->Major) + " but --format says " +
                                  FormatName + ": give a matching extension or format");
    return BuiltIn(*Named);
  }
  if (FromExtension) return BuiltIn(*FromExtension);
  // Without a usable extension the input's container is kept. Standard output has no name to carry
  // one, so it gets no note.
  const int Major = InputFormat & SF_FORMAT_TYPEMASK;
  if (Path != kStandardStream)
    Notes << "vsttool render: note: " << Path << " has no extension libsndfile knows; writing the input's format, "
        << MajorFormatName(Major) << " (--format chooses another)\n";
  // The encoding stays 0, so OutputFormat tries the input's own.
  return {Major};
}

// The encoding comes from --encoding, else from the format's name, else from the input, else from
// DefaultEncoding. Only the input's encoding is replaced silently; a requested one that does not
// fit raises an error.
int OutputFormat(int InputFormat, const FormatChoice& Choice, int Channels, int SampleRate,
                 const std::string& EncodingName) {
  const int Major = Choice.Major;
  int Format = 0;
  if (!EncodingName.empty()) {
    Format = Major | EncodingNamed(EncodingName);
    // Failing at the plain channels and rate as well means the encoding itself does not fit.
    // Otherwise the channels or rate are to blame, as with pcm16 into FLAC with 10 channels, and
    // the check at the end reports that.
    if (!Writes(Format, Channels, SampleRate) && !Writes(Format, kPlainChannels, kPlainRate)) {
      const std::string Takes = EncodingsOf(Major, Channels, SampleRate);
      throw std::invalid_argument("--encoding " + EncodingName + " does not go into " + MajorFormatName(Major) +
                                  (Takes.empty() ? std::string() : "; it takes " + Takes));
    }
  } else if (Choice.Encoding != 0) {
    Format = Major | Choice.Encoding;
  } else {
    // Keeps the input's encoding where the new container takes it: a pcm16 WAV becomes 16-bit
    // FLAC, while a float WAV falls back to 24-bit.
    Format = Major | (InputFormat & SF_FORMAT_SUBMASK);
    if (!Writes(Format, Channels, SampleRate)) Format = Major | DefaultEncoding(Major);
  }
  // Covers all three branches, so a returned format has passed libsndfile's check for these
  // channels and this rate.
  if (!Writes(Format, Channels, SampleRate))
    throw std::invalid_argument("libsndfile cannot write " + MajorFormatName(Major) + " with " +
                                std::to_string(Channels) + (Channels == 1 ? " channel" : " channels") + " at " +
                                std::to_string(SampleRate) + " Hz");
  return Format;
}
