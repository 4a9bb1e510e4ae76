// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/vsttool/FileRender.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>

#include "platform/Qor_FilePath.h"
#include "tools/vsttool/CommandOptions.h"
#include "tools/vsttool/MovedInput.h"
#include "tools/vsttool/PendingFile.h"
#include "tools/vsttool/Progress.h"
#include "tools/vsttool/RenderLoop.h"
#include "tools/vsttool/SoundFile.h"
#include "tools/vsttool/SoundFormats.h"

namespace {

// A file cut short is rendered as far as it goes, with a word on what is missing.
void WarnWhenCutShort(const SoundFile& Input, const FileRenderJob& Job, std::ostream& Err) {
  const std::optional<int64_t> Promised = Input.PromisedFrames();
  if (!Promised) return;
  char Line[256];
  std::snprintf(Line, sizeof(Line),
                "vsttool %s: warning: %s is cut short: its header promises %lld frames (%.2f s), the file holds "
                "%lld (%.2f s); rendering what is there\n",
                Job.Command.c_str(), Job.Input.c_str(), static_cast<long long>(*Promised),
                static_cast<double>(*Promised) / Input.SampleRate(), static_cast<long long>(Input.Frames()),
                static_cast<double>(Input.Frames()) / Input.SampleRate());
  Err << Line;
}

// Says in one line what of the input's metadata the output's format has no
// place for, as the finished file reads back.
void NoteMetadataLeftOut(const SoundMetadata& Carried, const std::string& Written, const FileRenderJob& Job,
                         std::ostream& Err) {
  std::string Missing;
  try {
    Missing = MissingMetadata(Carried, SoundFile::OpenRead(Written).Metadata());
  } catch (const SoundFileError&) {
    return;  // a file libsndfile writes but cannot read back is still the output asked for
  }
  if (!Missing.empty())
    Err << "vsttool " << Job.Command << ": note: " << Job.Output << " has no place for the input's " << Missing
        << '\n';
}

}  // namespace

// Rendering onto the input would read what it has just overwritten: the
// files' identity counts, not their names (dir/../dir/b.wav, hard links).
void RefuseAsOutput(const std::string& Output, const std::string& Source) {
  if (Output == kStandardStream || Source == kStandardStream) return;
  std::error_code Missing;
  if (std::filesystem::equivalent(PathFromUtf8(Source), PathFromUtf8(Output), Missing))
    throw std::invalid_argument(Output + " is the input file " + Source +
                                ": rendering onto it would destroy it; name another output");
}

FileRenderReport RenderFile(const FileRenderJob& Job, std::ostream* Report, std::ostream& Err) {
  RefuseAsOutput(Job.Output, Job.Input);
  SoundFile Input = SoundFile::OpenRead(Job.Input);
  WarnWhenCutShort(Input, Job, Err);
  const auto SampleRate = static_cast<float>(Input.SampleRate());
  // Standard output is written as it comes; a file under a temporary name.
  std::optional<PendingFile> Pending;
  if (Job.Output != kStandardStream) Pending.emplace(PathFromUtf8(Job.Output));
  const FormatChoice Choice = ChooseOutputFormat(Job.Output, Input.Format(), Job.Format, Err);
  const ChannelRouting Routing = RoutingFor(Job.Plugin, Input.Channels(), SampleRate, Job.Block);
  if (Routing.SharedInputs > 0)
    Err << "vsttool " << Job.Command << ": note: " << InputName(Job.Input) << " has one channel; it is fed to "
        << (Routing.SharedInputs == 2 ? "both inputs" : "all " + std::to_string(Routing.SharedInputs) + " inputs")
        << '\n';
  HostedPlugin Plugin(Job.Plugin, Routing.Instances, SampleRate, Job.Block, Job.Settings, Report);
  const int Format = OutputFormat(Input.Format(), Choice, Routing.OutputChannels, Input.SampleRate(), Job.Encoding);

  const std::string WrittenPath = Pending ? Utf8FromPath(Pending->TemporaryPath()) : Job.Output;
  SoundFile Output =
      SoundFile::OpenWrite(WrittenPath, OutputName(Job.Output), Format, Routing.OutputChannels, Input.SampleRate());
  const SoundMetadata Carried = Job.StripMetadata ? SoundMetadata{} : Input.Metadata();
  Output.SetMetadata(Carried);
  BlockRenderer Renderer(Plugin, Routing, Input.Channels(), Job.Block, Job.CompensateDelay);
  // A stream's length is not known before its end: no bar.
  ProgressBar Bar(Err, Job.Command, Input.IsStream() ? 0 : Renderer.OutputFrames(Input.Frames()));
  int64_t Written = 0, BeyondFullScale = 0;
  MovedInput Source(Input, Job.InputShift);
  Renderer.Run(
      Input.IsStream() ? kUntilTheInputEnds : Input.Frames(),
      [&](std::vector<float>& Interleaved, int64_t Frames) { return Source.Read(Interleaved, Frames); },
      [&](const std::vector<float>& Interleaved, int64_t Frames) {
        BeyondFullScale += std::ranges::count_if(Interleaved, [](float Sample) { return std::abs(Sample) > 1.0f; });
        Output.Write(Interleaved, Frames);
        Bar.Update(Written += Frames);
      });
  Output.Close();
  // An output written in place (a pipe) cannot be read back.
  if (!Carried.Empty() && Pending && Pending->TemporaryPath() != Pending->Target())
    NoteMetadataLeftOut(Carried, WrittenPath, Job, Err);
  if (Pending) Pending->Commit();
  if (BeyondFullScale > 0 && !IsFloatingPoint(Format))
    Err << "vsttool " << Job.Command << ": warning: " << BeyondFullScale
        << " samples beyond full scale were clipped; --encoding float keeps them\n";
  return {Plugin.Name(), Routing.OutputChannels, Input.SampleRate(), Plugin.Delay()};
}
