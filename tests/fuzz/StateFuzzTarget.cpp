// SPDX-License-Identifier: GPL-3.0-or-later
// State images a host hands back: program and bank images into effSetChunk,
// on both builds of the phase rotator and on the framework's test plug-in in
// chunk mode and out of it, and the records of effBeginLoadBank and
// effBeginLoadProgram. The first byte picks the plug-in and the request, the
// rest is the image (or the record).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzPlugins.h"

namespace {

using namespace QorHost;

constexpr TFuzzedPlugin kPlugins[] = {TFuzzedPlugin::Stereo, TFuzzedPlugin::Mono, TFuzzedPlugin::FrameworkPrograms,
                                      TFuzzedPlugin::FrameworkChunks};
enum class TRequest { ProgramImage, BankImage, BeginLoadBank, BeginLoadProgram };
constexpr TRequest kRequests[] = {TRequest::ProgramImage, TRequest::BankImage, TRequest::BeginLoadBank,
                                  TRequest::BeginLoadProgram};
constexpr std::size_t kChunkLengthSize = 4;

uint32_t LittleEndian32(const uint8_t* Bytes) {
  return uint32_t{Bytes[0]} | uint32_t{Bytes[1]} << 8 | uint32_t{Bytes[2]} << 16 | uint32_t{Bytes[3]} << 24;
}

// The image the plug-in answers effGetChunk with; every byte is read, so a
// pointer into freed or foreign memory shows.
std::vector<uint8_t> CurrentImage(TFuzzedInstance& Instance, bool Program) {
  void* Address = nullptr;
  const intptr_t Size = Instance.Dispatch(effGetChunk, Program ? 1 : 0, 0, &Address);
  Require(Size >= 0 && (Size == 0 || Address), "effGetChunk answers a size and its address");
  const auto* Bytes = static_cast<const uint8_t*>(Address);
  return Size > 0 ? std::vector<uint8_t>(Bytes, Bytes + Size) : std::vector<uint8_t>();
}

// A bank image is one record per program (length, then as many bytes) and nothing more.
bool IsBankImage(const std::vector<uint8_t>& Image, int32_t Programs) {
  std::size_t Offset = 0;
  for (int32_t Program = 0; Program < Programs; ++Program) {
    if (Image.size() - Offset < kChunkLengthSize) return false;
    const uint32_t Length = LittleEndian32(Image.data() + Offset);
    if (Length > Image.size() - Offset - kChunkLengthSize) return false;
    Offset += kChunkLengthSize + Length;
  }
  return Offset == Image.size();
}

// The records an accepted bank image starts with, as many as there are programs.
std::size_t BankRecordsLength(const std::vector<uint8_t>& Image, int32_t Programs) {
  std::size_t Offset = 0;
  for (int32_t Program = 0; Program < Programs; ++Program) Offset += kChunkLengthSize + LittleEndian32(Image.data() + Offset);
  return Offset;
}

void LoadImage(TFuzzedInstance& Instance, TFuzzedPlugin Plugin, bool Program, std::vector<uint8_t> Image) {
  const auto Size = static_cast<intptr_t>(Image.size());
  // The plug-in must not keep the host's memory: it is gone once the request returns.
  std::vector<uint8_t> Handed = Image;
  const intptr_t Answer = Instance.Dispatch(effSetChunk, Program ? 1 : 0, Size, Handed.data());
  Handed.assign(Handed.size(), 0xEE);
  Require(Answer == 0 || Answer == Size, "effSetChunk answers 0 or the size it was given");
  const int32_t Programs = Instance.Effect().numPrograms;
  // An empty image answers 0 either way; only a bank with a record for every program loads.
  const bool Accepted = Answer == Size && (Program || Size > 0);
  if (!Program) Require(Accepted || !IsBankImage(Image, Programs), "a well-formed bank image is accepted");
  // Without chunk callbacks, the programs give back what they were given.
  const bool KeepsImages = Plugin != TFuzzedPlugin::FrameworkChunks;
  if (Accepted && KeepsImages) {
    if (Program) {
      Require(CurrentImage(Instance, true) == Image, "a program image comes back unchanged");
    } else {
      Image.resize(BankRecordsLength(Image, Programs));
      Require(CurrentImage(Instance, false) == Image, "a bank image comes back unchanged");
    }
  }
  Require(IsBankImage(CurrentImage(Instance, false), Programs), "the bank image the plug-in makes is well formed");
  (void)CurrentImage(Instance, true);
}

void BeginLoad(TFuzzedInstance& Instance, int32_t Opcode, const std::vector<uint8_t>& Record) {
  VstPatchChunkInfo Info{};
  if (!Record.empty()) std::memcpy(&Info, Record.data(), std::min(Record.size(), sizeof(Info)));
  const intptr_t Answer = Instance.Dispatch(Opcode, 0, 0, &Info);
  Require(Answer == (Info.pluginUniqueID == Instance.Effect().uniqueID ? 1 : -1),
          "a load is welcomed exactly when the unique ID is the plug-in's");
}

// The instance still processes after whatever it was handed.
void Process(TFuzzedInstance& Instance) {
  constexpr std::size_t kFrames = 256;
  const auto Channels = static_cast<std::size_t>(std::max(Instance.Effect().numOutputs, Instance.Effect().numInputs));
  AudioBuffer<float> In(Channels, kFrames, 0.25f), Out(Channels, kFrames);
  Instance.Plugin().ProcessReplacing(In, Out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFuzzInput Input({data, size});
  const std::uint8_t Selector = Input.Byte();
  const TFuzzedPlugin Plugin = kPlugins[Selector % std::size(kPlugins)];
  const TRequest Request = kRequests[Selector / std::size(kPlugins) % std::size(kRequests)];
  TFuzzedInstance Instance(Plugin);
  Instance.Plugin().Open();
  switch (Request) {
    case TRequest::ProgramImage: LoadImage(Instance, Plugin, true, Input.Rest()); break;
    case TRequest::BankImage: LoadImage(Instance, Plugin, false, Input.Rest()); break;
    case TRequest::BeginLoadBank: BeginLoad(Instance, effBeginLoadBank, Input.Rest()); break;
    case TRequest::BeginLoadProgram: BeginLoad(Instance, effBeginLoadProgram, Input.Rest()); break;
  }
  Process(Instance);
  return 0;
}
