// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/Qor_RecordingHost.h"

#include <algorithm>
#include <cstring>

namespace QorHost {

namespace {

// Routes the plain C callback to the right host object, then logs and answers the request. Since
// the callback carries no host pointer, a process-wide map from effect to host, guarded by
// gHostsLock, finds it. During an entry call the effect is not mapped yet, so the thread's
// tCreatingHost stands in. Answer records first, then asks Hook, then uses the configured values.
std::mutex gHostsLock;
std::map<AEffect*, RecordingHost*> gHosts;
thread_local RecordingHost* tCreatingHost = nullptr;

RecordingHost* HostOf(AEffect* effect) {
  {
    // The inner scope releases the lock before Attach below, which takes the same non-recursive
    // mutex.
    const std::lock_guard guard(gHostsLock);
    const auto found = gHosts.find(effect);
    if (found != gHosts.end()) return found->second;
  }
  // The plug-in asks while its entry point runs, before the host knows its record.
  if (tCreatingHost && effect) tCreatingHost->Attach(effect);
  return tCreatingHost;
}

void WriteText(void* buffer, const std::string& text, std::size_t size) {
  // Keeps one byte for the terminator, so size must be at least 1. With size 8 and ten characters,
  // seven are copied and the terminator lands at index 7.
  const std::size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  static_cast<char*>(buffer)[length] = '\0';
}

// Exceptions must not unwind into the plug-in's code, so a failure anywhere inside, including in
// Hook, becomes the answer 0.
intptr_t CallbackEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                       float opt) noexcept {
  try {
    RecordingHost* host = HostOf(effect);
    if (!host) return 0;
    HostRequest request{effect, opcode, index, value, ptr, opt, {}};
    // Copied now because the record outlives the call, while the plug-in's pointer may not.
    if (opcode == audioMasterCanDo && ptr) request.Text = static_cast<const char*>(ptr);
    return host->Answer(request);
  } catch (...) {
    return 0;
  }
}

}  // namespace

RecordingHost::~RecordingHost() {
  const std::lock_guard guard(gHostsLock);
  // Removes every effect still mapped to this host, so later callbacks cannot reach a destroyed
  // object.
  std::erase_if(gHosts, [this](const auto& entry) { return entry.second == this; });
  if (tCreatingHost == this) tCreatingHost = nullptr;
}

HostCallback RecordingHost::Callback() { return &CallbackEntry; }

void RecordingHost::Attach(AEffect* effect) {
  const std::lock_guard guard(gHostsLock);
  gHosts[effect] = this;
}

void RecordingHost::Detach(AEffect* effect) {
  const std::lock_guard guard(gHostsLock);
  const auto found = gHosts.find(effect);
  // An effect since attached to another host keeps that mapping.
  if (found != gHosts.end() && found->second == this) gHosts.erase(found);
}

void RecordingHost::BeginCreation() { tCreatingHost = this; }
void RecordingHost::EndCreation() { tCreatingHost = nullptr; }

intptr_t RecordingHost::Answer(const HostRequest& request) {
  {
    // FLock covers only the append, so Hook can call Requests, Count or Clear without deadlock.
    const std::lock_guard guard(FLock);
    FRequests.push_back(request);
  }
  if (Hook)
    if (const std::optional<intptr_t> answer = Hook(request)) return *answer;
  switch (request.Opcode) {
    case audioMasterVersion: return Version;
    case audioMasterGetVendorVersion: return VendorVersion;
    case audioMasterGetSampleRate: return SampleRate;
    case audioMasterGetBlockSize: return BlockSize;
    case audioMasterGetProductString:
    case audioMasterGetVendorString: {
      const auto& text = request.Opcode == audioMasterGetProductString ? ProductString : VendorString;
      if (!text || !request.Ptr) return 0;
      WriteText(request.Ptr, *text, kMaxProductStringLength);
      return 1;
    }
    case audioMasterCanDo: {
      const auto found = CanDoAnswers.find(request.Text);
      return found == CanDoAnswers.end() ? 0 : found->second;
    }
    default: return 0;
  }
}

std::vector<HostRequest> RecordingHost::Requests() const {
  const std::lock_guard guard(FLock);
  return FRequests;
}

std::vector<HostRequest> RecordingHost::Requests(int32_t opcode) const {
  std::vector<HostRequest> matching;
  // Iterates over a snapshot, so the lock is not held while filtering.
  for (const HostRequest& request : Requests())
    if (request.Opcode == opcode) matching.push_back(request);
  return matching;
}

std::size_t RecordingHost::Count(int32_t opcode) const { return Requests(opcode).size(); }

void RecordingHost::Clear() {
  const std::lock_guard guard(FLock);
  FRequests.clear();
}

}  // namespace QorHost
