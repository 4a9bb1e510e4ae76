// SPDX-License-Identifier: GPL-3.0-or-later
// The host side of the callback: records every request a plug-in makes and
// answers it as configured.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/Qor_HostAbi.h"

namespace QorHost {

struct HostRequest {
  AEffect* Effect;
  int32_t Opcode;
  int32_t Index;
  intptr_t Value;
  void* Ptr;
  float Opt;
  // The text at Ptr for requests that pass one (can-do).
  std::string Text;
};

class RecordingHost {
 public:
  RecordingHost() = default;
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;
  ~RecordingHost();

  // Answers; change them before the plug-in asks.
  intptr_t Version = 2400;
  // Written into the plug-in's buffer, answer 1; absent: nothing written, answer 0.
  std::optional<std::string> ProductString = std::string("Qor Test Host");
  std::optional<std::string> VendorString = std::string("Qor Audio Project");
  intptr_t VendorVersion = 1;
  intptr_t SampleRate = 44100;
  intptr_t BlockSize = 1024;
  // Can-do answers by text; unknown texts answer 0.
  std::map<std::string, intptr_t> CanDoAnswers;
  // Consulted first for every request: a value is the answer, nullopt falls through to the defaults.
  std::function<std::optional<intptr_t>(const HostRequest&)> Hook;

  // The C callback to hand to a plug-in's entry point.
  static HostCallback Callback();

  // Makes this host answer requests from an effect (and, until the effect is
  // known, requests made during the current thread's entry call).
  void Attach(AEffect* effect);
  void Detach(AEffect* effect);
  // Makes this host answer the requests of an entry call on this thread.
  void BeginCreation();
  void EndCreation();

  std::vector<HostRequest> Requests() const;
  std::vector<HostRequest> Requests(int32_t opcode) const;
  std::size_t Count(int32_t opcode) const;
  void Clear();

  intptr_t Answer(const HostRequest& request);

 private:
  mutable std::mutex FLock;
  std::vector<HostRequest> FRequests;
};

}  // namespace QorHost
