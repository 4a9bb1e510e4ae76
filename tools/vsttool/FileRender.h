// SPDX-License-Identifier: GPL-3.0-or-later
// One audio file rendered through a plug-in into another, as vsttool render
// does it: block by block, the reported delay compensated unless asked not
// to, written under a temporary name and renamed when complete.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/vsttool/ParameterOptions.h"

inline constexpr int32_t kDefaultRenderBlock = 512;

struct FileRenderJob {
  // The command whose warnings these are.
  std::string Command = "render";
  std::string Plugin, Input, Output;
  std::vector<ParameterSetting> Settings;
  int32_t Block = kDefaultRenderBlock;
  bool CompensateDelay = true;
  // Frames the input is moved later (earlier when negative) before it is rendered, its length kept.
  int64_t InputShift = 0;
  // Named output format (else the output's extension, else the input's) and encoding (else the input's).
  std::string Format, Encoding;
  // Leave the input's tags, broadcast info, cue points and instrument behind.
  bool StripMetadata = false;
};

struct FileRenderReport {
  std::string PluginName;
  int Channels;
  int SampleRate;
  int32_t Delay;
};

// Raises std::invalid_argument when Output is the file Source (by identity, not name).
void RefuseAsOutput(const std::string& Output, const std::string& Source);

// Writes what each setting left its parameter showing to Report, when given,
// and warnings and a progress bar (on a terminal) to Err. Raises
// std::invalid_argument for a setting, file or format the job cannot have,
// SoundFileError or QorHost::PluginError for files and plug-ins, and
// Interrupted.
FileRenderReport RenderFile(const FileRenderJob& Job, std::ostream* Report, std::ostream& Err);
