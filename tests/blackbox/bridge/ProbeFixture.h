// SPDX-License-Identifier: GPL-3.0-or-later
// The probe plug-in, loaded fresh for every test, and what it reported.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/PluginPaths.h"
#include "tests/blackbox/bridge/probe/ProbeProtocol.h"
#include "host/Qor_PluginInstance.h"

// The probe's events in the order the host received them.
inline std::vector<Probe::Event> ProbeEvents(const QorHost::RecordingHost& host) {
  std::vector<Probe::Event> events;
  for (const auto& request : host.Requests(QorHost::audioMasterVendorSpecific))
    if (request.Index == Probe::kEvent) events.push_back(static_cast<Probe::Event>(request.Value));
  return events;
}

class ProbeTest : public testing::Test {
 protected:
  using AEffect = QorHost::AEffect;

  QorHost::PluginLibrary FLibrary{kProbePlugin};
  QorHost::RecordingHost FHost;

  // Answers the probe entry's question about which module to make.
  void ChooseVariant(Probe::Variant variant) {
    FHost.Hook = [variant](const QorHost::HostRequest& request) -> std::optional<intptr_t> {
      if (request.Opcode == QorHost::audioMasterVendorSpecific && request.Index == Probe::kQuestion) return variant;
      return std::nullopt;
    };
  }

  std::unique_ptr<QorHost::PluginInstance> Create() {
    return std::make_unique<QorHost::PluginInstance>(FLibrary, FHost);
  }

  std::vector<Probe::Event> Events() const { return ProbeEvents(FHost); }
  // The numbers that came with one kind of event.
  std::vector<float> EventNumbers(Probe::Event event) const {
    std::vector<float> numbers;
    for (const auto& request : FHost.Requests(QorHost::audioMasterVendorSpecific))
      if (request.Index == Probe::kEvent && request.Value == event) numbers.push_back(request.Opt);
    return numbers;
  }

  static intptr_t Command(QorHost::PluginInstance& plugin, Probe::Command command, void* ptr = nullptr,
                          float number = 0.0f) {
    return plugin.Dispatch(QorHost::effVendorSpecific, Probe::kCommand, command, ptr, number);
  }
  static std::string TextCommand(QorHost::PluginInstance& plugin, Probe::Command command) {
    std::vector<char> buffer(QorHost::kTextBufferSize, '\0');
    Command(plugin, command, buffer.data());
    return buffer.data();
  }
};
