// SPDX-License-Identifier: GPL-3.0-or-later
// Output formats by name, as the linked libsndfile knows them: the
// extensions of its major formats ("wav", "flac") and of the simple formats
// that name an encoding too ("ogg" Vorbis, "opus", "mp3"). A build without
// external codecs (as on Windows) knows no FLAC, Ogg or MPEG; those names
// still say what they are, so that the refusal names the format.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <sndfile.h>

// A format as a name chooses it: the major format and the encoding the name
// implies (Opus for "opus"), 0 when it implies none.
struct FormatChoice {
  int Major;
  int Encoding = 0;
};

bool IsFloatingPoint(int Format);

// The major formats this libsndfile has built in, as libsndfile describes them.
std::vector<SF_FORMAT_INFO> BuiltInMajorFormats();

// libsndfile's name of a major format ("FLAC (Free Lossless Audio Codec)").
std::string MajorFormatName(int Major);

// The output's format: the one FormatName names (an extension libsndfile
// knows: "wav", "flac", "opus"), else the one Path's extension names, else
// the input's major format, which Notes is told. Raises
// std::invalid_argument for an unknown name or an extension that names
// another format than FormatName, and std::runtime_error for a format this
// libsndfile was built without.
FormatChoice ChooseOutputFormat(const std::string& Path, int InputFormat, const std::string& FormatName,
                                std::ostream& Notes);

// The whole format of an output: the named sample encoding ("pcm16",
// "pcm24", "pcm32", "float", "double", "vorbis", "opus"), else the one the
// choice implies, else the input's where the major format takes it, else the
// major format's own. Raises std::invalid_argument for an unknown encoding,
// one the major format does not take, or channels and a rate libsndfile
// cannot write in it.
int OutputFormat(int InputFormat, const FormatChoice& Choice, int Channels, int SampleRate,
                 const std::string& EncodingName);
