// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/blackbox/lv2/Lv2TestHost.h"

#include <lv2/core/lv2.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <stdexcept>

namespace {

// A null node gives an empty string. The text is copied, so the result stays valid after its node
// is freed.
std::string Text(const LilvNode* Node) { return Node ? lilv_node_as_string(Node) : ""; }

}  // namespace

TLv2World::TLv2World(const std::string& Bundle) : FWorld(lilv_world_new()) {
  // A bundle URI has to end in a slash, because the file names in its manifest resolve against it.
  LilvNode* BundleUri = lilv_new_file_uri(FWorld, nullptr, (Bundle + "/").c_str());
  lilv_world_load_bundle(FWorld, BundleUri);
  lilv_node_free(BundleUri);
}

TLv2World::~TLv2World() {
  // The cached nodes belong to the world they were made in, so they go first.
  for (auto& [Uri, Node] : FNodes) lilv_node_free(Node);
  lilv_world_free(FWorld);
}

// The first request for a URI inserts a null entry and fills it; later requests return that same
// node. The cache keeps ownership, so callers must not free it.
const LilvNode* TLv2World::Node(const std::string& Uri) {
  LilvNode*& Node = FNodes[Uri];
  if (!Node) Node = lilv_new_uri(FWorld, Uri.c_str());
  return Node;
}

// Null when no loaded plug-in has this URI. The node is only the search key; the plug-in found
// belongs to the world.
const LilvPlugin* TLv2World::Plugin(const std::string& Uri) const {
  LilvNode* Node = lilv_new_uri(FWorld, Uri.c_str());
  const LilvPlugin* Found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(FWorld), Node);
  lilv_node_free(Node);
  return Found;
}

uint32_t TLv2World::PortIndex(const std::string& Uri, const std::string& Symbol) const {
  const LilvPlugin* Found = Plugin(Uri);
  LilvNode* Name = lilv_new_string(FWorld, Symbol.c_str());
  const LilvPort* Port = Found ? lilv_plugin_get_port_by_symbol(Found, Name) : nullptr;
  lilv_node_free(Name);
  // Catches both an unknown plug-in and an unknown symbol, since Port stays null in either case.
  if (!Port) throw std::runtime_error("No port " + Symbol + " on " + Uri);
  return lilv_port_get_index(Found, Port);
}

TLv2Instance::TLv2Instance(TLv2World& World, const std::string& Uri, const LV2_Feature* const* Features,
                           double SampleRate) {
  const LilvPlugin* Plugin = World.Plugin(Uri);
  if (!Plugin) throw std::runtime_error("No plug-in " + Uri);
  FInstance = lilv_plugin_instantiate(Plugin, SampleRate, Features);
  if (!FInstance) throw std::runtime_error("No instance of " + Uri);
  const uint32_t Ports = lilv_plugin_get_num_ports(Plugin);
  // Sized once, before any port is connected: the plug-in keeps pointers into this vector, so
  // growing it later would leave them dangling. It is indexed by port number, so the audio ports'
  // slots stay unused.
  FValues.assign(Ports, 0.0f);
  for (uint32_t Index = 0; Index < Ports; ++Index) {
    const LilvPort* Port = lilv_plugin_get_port_by_index(Plugin, Index);
    const bool Input = lilv_port_is_a(Plugin, Port, World.Node(LV2_CORE__InputPort));
    // Audio ports are only noted here, in port order, which becomes the channel order. Process
    // connects them for each block.
    if (lilv_port_is_a(Plugin, Port, World.Node(LV2_CORE__AudioPort))) {
      (Input ? FAudioInputs : FAudioOutputs).push_back(Index);
      continue;
    }
    if (!Input) {
      lilv_instance_connect_port(FInstance, Index, &FLatency);
      continue;
    }
    LilvNode *Default = nullptr, *Minimum = nullptr, *Maximum = nullptr;
    lilv_port_get_range(Plugin, Port, &Default, &Minimum, &Maximum);
    LilvNodes* Units = lilv_port_get_value(Plugin, Port, World.Node(LV2_UNITS__unit));
    LilvNode* Name = lilv_port_get_name(Plugin, Port);
    // The symbol node belongs to the port and is not freed, while the name, the range nodes and
    // the units are the caller's to free below.
    FControls.push_back({Index, Text(lilv_port_get_symbol(Plugin, Port)), Text(Name),
                         Default ? lilv_node_as_float(Default) : 0.0f, Minimum ? lilv_node_as_float(Minimum) : 0.0f,
                         Maximum ? lilv_node_as_float(Maximum) : 0.0f,
                         lilv_port_has_property(Plugin, Port, World.Node(LV2_CORE__toggled)),
                         Units ? Text(lilv_nodes_get_first(Units)) : ""});
    for (LilvNode* Node : {Default, Minimum, Maximum, Name}) lilv_node_free(Node);
    lilv_nodes_free(Units);
    FValues[Index] = FControls.back().Default;
    lilv_instance_connect_port(FInstance, Index, &FValues[Index]);
  }
  lilv_instance_activate(FInstance);
}

TLv2Instance::~TLv2Instance() {
  lilv_instance_deactivate(FInstance);
  lilv_instance_free(FInstance);
}

// Writes the slot its port is connected to, so the plug-in meets the value at its next run.
// Nothing is clamped here, which lets a test hand over 400 or NaN.
void TLv2Instance::Set(const std::string& Symbol, float Value) {
  const auto Port = std::find_if(FControls.begin(), FControls.end(),
                                 [&](const TLv2ControlPort& Control) { return Control.Symbol == Symbol; });
  if (Port == FControls.end()) throw std::runtime_error("No control port " + Symbol);
  FValues[Port->Index] = Value;
}

// Needs at least one input stream, streams of equal length and a BlockSize above zero. The
// instance is not reset, so a second call carries on from the state the first one left.
TChannels TLv2Instance::Process(const TChannels& Input, std::size_t BlockSize, bool InPlace,
                                const std::map<std::size_t, std::pair<std::string, float>>& Changes) {
  const std::size_t Frames = Input.front().size();
  TChannels Output(FAudioOutputs.size(), std::vector<float>(Frames));
  // Fresh buffers for every block, as a host may hand different ones each run.
  std::size_t Block = 0;
  for (std::size_t Start = 0; Start < Frames; Start += BlockSize, ++Block) {
    // Keys count blocks, not frames: with blocks of 300, key 3 applies just before frame 900.
    if (const auto Change = Changes.find(Block); Change != Changes.end()) Set(Change->second.first, Change->second.second);
    // The last block may be shorter: 6000 frames in blocks of 256 make 23 full blocks and one of
    // 112.
    const std::size_t Count = std::min(BlockSize, Frames - Start);
    TChannels In(Input.size(), std::vector<float>(Count));
    TChannels Out(FAudioOutputs.size(), std::vector<float>(Count));
    for (std::size_t Channel = 0; Channel < Input.size(); ++Channel) {
      std::copy_n(Input[Channel].begin() + static_cast<std::ptrdiff_t>(Start), Count, In[Channel].begin());
      lilv_instance_connect_port(FInstance, FAudioInputs[Channel], In[Channel].data());
    }
    // In place, each output shares the buffer of the input with the same number, so there must be
    // an input for every output.
    for (std::size_t Channel = 0; Channel < FAudioOutputs.size(); ++Channel)
      lilv_instance_connect_port(FInstance, FAudioOutputs[Channel], InPlace ? In[Channel].data() : Out[Channel].data());
    lilv_instance_run(FInstance, static_cast<uint32_t>(Count));
    // After an in-place run the rendered samples stand in the input buffers. They are copied out
    // now because both sets of buffers end with this pass of the loop.
    for (std::size_t Channel = 0; Channel < FAudioOutputs.size(); ++Channel)
      std::copy_n((InPlace ? In : Out)[Channel].begin(), Count,
                  Output[Channel].begin() + static_cast<std::ptrdiff_t>(Start));
  }
  return Output;
}
