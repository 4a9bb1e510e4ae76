// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in descriptor: the C entries hosts call, each catching everything.
#include <cstring>
#include <string>

#include <lv2/core/lv2.h>

#include "lv2/Qor_Lv2Entry.h"
#include "lv2/Qor_Lv2Module.h"
#include "lv2/Qor_Lv2Plugin.h"
#include "lv2/Qor_Lv2Turtle.h"
#include "lv2/Qor_Lv2TurtleExtension.h"

namespace {

// Puts a C face on the plug-in class: a host gets the descriptor, instantiates, and passes the
// returned handle back to the other entries, which cast it to the C++ object and forward the call.
// Exceptions from creation, activation, running and deactivation stop here, since they must not
// cross into a C host. The descriptor also offers an extension that generates the plug-in's Turtle
// texts without an instance.
TLv2Plugin* PluginOf(LV2_Handle Instance) { return static_cast<TLv2Plugin*>(Instance); }

LV2_Handle Instantiate(const LV2_Descriptor*, double SampleRate, const char*,
                       const LV2_Feature* const* Features) noexcept {
  try {
    return new TLv2Plugin(Lv2Entry(), SampleRate, Features);
  } catch (...) {
    return nullptr;
  }
}

// Has no try block because connecting a port only stores a pointer.
void ConnectPort(LV2_Handle Instance, uint32_t Port, void* Data) noexcept { PluginOf(Instance)->ConnectPort(Port, Data); }

void Activate(LV2_Handle Instance) noexcept {
  try {
    PluginOf(Instance)->Activate();
  } catch (...) {
  }
}

void Run(LV2_Handle Instance, uint32_t Frames) noexcept {
  try {
    PluginOf(Instance)->Run(Frames);
  } catch (...) {
  }
}

void Deactivate(LV2_Handle Instance) noexcept {
  try {
    PluginOf(Instance)->Deactivate();
  } catch (...) {
  }
}

void Cleanup(LV2_Handle Instance) noexcept { delete PluginOf(Instance); }

// One string serves both Turtle calls, so a returned pointer holds only until the next call of
// either.
std::string& TurtleText() {
  static std::string Text;
  return Text;
}

const char* TurtleManifest(const char* Binary, const char* Document) noexcept {
  try {
    TurtleText() = Lv2ManifestEntries(Lv2Entry(), Binary, Document);
    return TurtleText().c_str();
  } catch (...) {
    return nullptr;
  }
}

const char* TurtleDocument() noexcept {
  try {
    // A temporary module supplies the ports and defaults; it closes on return, while the text
    // lives on in the static string.
    const TLv2Module Module(Lv2Entry(), kLv2DeclaredSampleRate);
    TurtleText() = Lv2PluginDocument(Lv2Entry(), *Module);
    return TurtleText().c_str();
  } catch (...) {
    return nullptr;
  }
}

const TLv2TurtleExtension kTurtleExtension{&TurtleManifest, &TurtleDocument};

const void* ExtensionData(const char* Uri) noexcept {
  return Uri && std::strcmp(Uri, kLv2TurtleExtensionUri) == 0 ? &kTurtleExtension : nullptr;
}

}  // namespace

const LV2_Descriptor* Lv2PluginDescriptor(uint32_t Index) {
  static const LV2_Descriptor Descriptor{Lv2Entry().PluginUri, &Instantiate, &ConnectPort, &Activate,
                                         &Run,                 &Deactivate,  &Cleanup,     &ExtensionData};
  // A null answer for index 1 ends the host's enumeration.
  return Index == 0 ? &Descriptor : nullptr;
}
