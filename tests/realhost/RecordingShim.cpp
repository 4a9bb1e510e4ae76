// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in plug-in for watching a real host: it loads the plug-in named by
// QOR_SHIM_TARGET and writes every dispatcher call, every callback into the
// host and every process call, with its thread, to QOR_SHIM_LOG. Texts the
// plug-in writes into the host's memory are logged with their length.
#include <dlfcn.h>
#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "host/Qor_HostAbi.h"

namespace {

using namespace QorHost;

// Write builds a line from several stdio calls; holding this across them keeps lines from
// different threads whole.
std::mutex LogLock;
// Stays null when no log path is set or the file can't be opened; Write then does nothing and
// calls are still forwarded.
FILE* Log = nullptr;
HostCallback RealHost = nullptr;
DispatcherProc RealDispatcher = nullptr;
ProcessProc RealProcessReplacing = nullptr;
ProcessProc RealProcess = nullptr;
SetParameterProc RealSetParameter = nullptr;

void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Write(const char* format, ...) {
  if (!Log) return;
  const std::lock_guard guard(LogLock);
  std::fprintf(Log, "%lu ", static_cast<unsigned long>(pthread_self()));
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(Log, format, arguments);
  va_end(arguments);
  std::fputc('\n', Log);
  // Flushed line by line, so what was logged up to a crash of the host or plug-in is already out
  // of the process.
  std::fflush(Log);
}

// Requests whose pointer is a text the plug-in fills.
bool FillsText(int32_t opcode) {
  // Only requests where the plug-in writes the text belong here. effCanDo passes text the other
  // way, so Dispatch logs it before the call.
  switch (opcode) {
    case effGetProgramName: case effGetParamLabel: case effGetParamDisplay: case effGetParamName:
    case effGetProgramNameIndexed: case effGetEffectName: case effGetVendorString: case effGetProductString:
      return true;
    default: return false;
  }
}

// The plug-in gets this as its host callback. The log lock is free while RealHost runs, so calls
// may nest: a callback made during a request logs disp>, host>, host<, disp< in that order on one
// thread.
intptr_t Host(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  Write("host> op=%d index=%d value=%ld ptr=%p opt=%g", opcode, index, static_cast<long>(value), ptr, opt);
  const intptr_t result = RealHost(effect, opcode, index, value, ptr, opt);
  Write("host< op=%d result=%ld", opcode, static_cast<long>(result));
  return result;
}

// Declared ahead because Interpose needs their addresses, while Dispatch in turn calls Interpose.
void Process(AEffect* effect, float** inputs, float** outputs, int32_t frames);
void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames);
void SetParameter(AEffect* effect, int32_t index, float value);
intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

// The plug-in may write its record's entries again at any request: ours go
// back in, and what it wrote becomes the real one.
void Interpose(AEffect* effect) {
  // The comparison keeps our own entry from being saved as the real one, which would make Dispatch
  // call itself without end.
  if (effect->dispatcher != &Dispatch) RealDispatcher = effect->dispatcher;
  if (effect->processReplacing != &ProcessReplacing) RealProcessReplacing = effect->processReplacing;
  if (effect->process != &Process) RealProcess = effect->process;
  if (effect->setParameter != &SetParameter) RealSetParameter = effect->setParameter;
  effect->dispatcher = &Dispatch;
  // A process entry the plug-in left null is remembered as null and stays null in the record, so
  // the host still sees which calls exist.
  if (RealProcessReplacing) effect->processReplacing = &ProcessReplacing;
  if (RealProcess) effect->process = &Process;
  effect->setParameter = &SetParameter;
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  if (opcode == effCanDo && ptr)
    Write("disp> op=%d index=%d value=%ld ptr=\"%s\" opt=%g", opcode, index, static_cast<long>(value),
          static_cast<const char*>(ptr), opt);
  else
    Write("disp> op=%d index=%d value=%ld ptr=%p opt=%g", opcode, index, static_cast<long>(value), ptr, opt);
  const intptr_t result = RealDispatcher(effect, opcode, index, value, ptr, opt);
  Interpose(effect);
  // The text is read only after the real dispatcher has filled it. Other requests log the channel
  // counts and delay instead, which shows changes a request made to them.
  if (FillsText(opcode) && ptr)
    Write("disp< op=%d result=%ld text=\"%s\" length=%zu", opcode, static_cast<long>(result),
          static_cast<const char*>(ptr), std::strlen(static_cast<const char*>(ptr)));
  else
    Write("disp< op=%d result=%ld in=%d out=%d delay=%d", opcode, static_cast<long>(result), effect->numInputs,
          effect->numOutputs, effect->initialDelay);
  return result;
}

// A channel pointer is read only if the effect's count covers it: with one input, in1 logs as null
// and inputs[1] is not touched. Equal in0 and out0 show that the host processes in place.
void LogProcess(const char* kind, AEffect* effect, float** inputs, float** outputs, int32_t frames) {
  Write("%s frames=%d in0=%p in1=%p out0=%p out1=%p", kind, frames, effect->numInputs > 0 ? inputs[0] : nullptr,
        effect->numInputs > 1 ? inputs[1] : nullptr, effect->numOutputs > 0 ? outputs[0] : nullptr,
        effect->numOutputs > 1 ? outputs[1] : nullptr);
}

void ProcessReplacing(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
  LogProcess("replace", effect, inputs, outputs, frames);
  RealProcessReplacing(effect, inputs, outputs, frames);
}

void Process(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
  LogProcess("accumulate", effect, inputs, outputs, frames);
  RealProcess(effect, inputs, outputs, frames);
}

void SetParameter(AEffect* effect, int32_t index, float value) {
  Write("set index=%d value=%g", index, value);
  RealSetParameter(effect, index, value);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallback host) {
  const char* target = std::getenv("QOR_SHIM_TARGET");
  const char* logPath = std::getenv("QOR_SHIM_LOG");
  if (!target) return nullptr;
  // Opened once and in append mode, so later loads in the same process and later runs add to the
  // same log.
  if (logPath && !Log) Log = std::fopen(logPath, "a");
  void* library = dlopen(target, RTLD_NOW | RTLD_LOCAL);
  // Older plug-ins name their entry "main" only.
  void* symbol = library ? dlsym(library, "VSTPluginMain") : nullptr;
  if (library && !symbol) symbol = dlsym(library, "main");
  if (!symbol) return nullptr;
  auto entry = reinterpret_cast<EntryPoint>(symbol);
  // Must be set before the entry point runs, since a plug-in may call its host while it is still
  // being created.
  RealHost = host;
  Write("main target=%s", target);
  AEffect* effect = entry(&Host);
  if (!effect) return nullptr;
  // The host gets the plug-in's own record with its entries swapped, not a copy, so fields it
  // reads directly stay current.
  Interpose(effect);
  return effect;
}
