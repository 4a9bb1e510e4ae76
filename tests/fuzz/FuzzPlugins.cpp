// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fuzz/FuzzPlugins.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "tests/blackbox/framework/module/FrameworkProtocol.h"

namespace {

using namespace QorHost;

// Loaded once for the whole run, as a host keeps its plug-ins.
const PluginLibrary& Library(TFuzzedPlugin Plugin) {
  static std::map<TFuzzedPlugin, std::unique_ptr<PluginLibrary>> Loaded;
  // The first use of a key inserts a null pointer; filling it through this reference makes later
  // calls skip the load.
  auto& Entry = Loaded[Plugin];
  if (!Entry) {
    switch (Plugin) {
      case TFuzzedPlugin::Stereo: Entry = std::make_unique<PluginLibrary>(QOR_STEREO_PLUGIN); break;
      case TFuzzedPlugin::Mono: Entry = std::make_unique<PluginLibrary>(QOR_MONO_PLUGIN); break;
      // Both framework variants land here, yet each gets its own library object, since the map is
      // keyed by the enum value.
      default: Entry = std::make_unique<PluginLibrary>(FRAMEWORK_TEST_MODULE); break;
    }
  }
  return *Entry;
}

}  // namespace

TFuzzedInstance::TFuzzedInstance(TFuzzedPlugin Plugin) {
  const intptr_t Variant = Plugin == TFuzzedPlugin::FrameworkChunks ? FrameworkTest::Chunks : FrameworkTest::Programs;
  // Set before the instance is created, so questions asked during creation get an answer. Variant
  // is captured by value because the hook outlives this constructor.
  FHost.Hook = [Variant](const HostRequest& Request) -> std::optional<intptr_t> {
    if (Request.Opcode == audioMasterVendorSpecific && Request.Index == FrameworkTest::kQuestion) return Variant;
    return std::nullopt;
  };
  FPlugin = std::make_unique<PluginInstance>(Library(Plugin), FHost);
}

void Require(bool Condition, const char* What) {
  if (Condition) return;
  std::fprintf(stderr, "broken promise: %s\n", What);
  // Unlike assert, this also stops builds with NDEBUG.
  std::abort();
}
