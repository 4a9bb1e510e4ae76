// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTIdentifiers.h"

#include <algorithm>
#include <array>

namespace {

// Translates the names that declarations use for enumeration members into their numbers, and
// capabilities into their texts. Constant tables pair each spelling with its value, and the
// accessors hand them out as spans. A caller passes the fitting span with a declared property to
// IdentifierValue for a single name or to IdentifierSetBits for a set. Both look names up through
// ValueOfName, so an unknown name raises the same error either way.
#define QOR_NAME(member) TIdentifierName{#member, member}

// The macro takes the text from the member itself, so name and value cannot drift apart:
// effFlagsIsSynth becomes {"effFlagsIsSynth", 8}.
constexpr std::array kEffFlagNames = {
    QOR_NAME(effFlagsHasEditor),     QOR_NAME(effFlagsHasClip),        QOR_NAME(effFlagsHasVu),
    QOR_NAME(effFlagsCanMono),       QOR_NAME(effFlagsCanReplacing),   QOR_NAME(effFlagsProgramChunks),
    QOR_NAME(effFlagsUnused1),       QOR_NAME(effFlagsUnused2),        QOR_NAME(effFlagsIsSynth),
    QOR_NAME(effFlagsNoSoundInStop), QOR_NAME(effFlagsExtIsAsync),     QOR_NAME(effFlagsExtHasBuffer),
    QOR_NAME(effFlagsCanDoubleReplacing),
};

constexpr std::array kCanDoNames = {
    QOR_NAME(vcdSendVstEvents),       QOR_NAME(vcdSendVstMidiEvent),      QOR_NAME(vcdSendVstTimeInfo),
    QOR_NAME(vcdReceiveVstEvents),    QOR_NAME(vcdReceiveVstMidiEvent),   QOR_NAME(vcdReceiveVstTimeInfo),
    QOR_NAME(vcdOffline),             QOR_NAME(vcdPlugAsChannelInsert),   QOR_NAME(vcdPlugAsSend),
    QOR_NAME(vcdMixDryWet),           QOR_NAME(vcdNoRealTime),            QOR_NAME(vcdMultipass),
    QOR_NAME(vcdMetapass),            QOR_NAME(vcd1in1out),               QOR_NAME(vcd1in2out),
    QOR_NAME(vcd2in1out),             QOR_NAME(vcd2in2out),               QOR_NAME(vcd2in4out),
    QOR_NAME(vcd4in2out),             QOR_NAME(vcd4in4out),               QOR_NAME(vcd4in8out),
    QOR_NAME(vcd8in4out),             QOR_NAME(vcd8in8out),               QOR_NAME(vcdMidiProgramNames),
    QOR_NAME(vcdLiveWithoutToolbar),  QOR_NAME(vcdConformsToWindowRules), QOR_NAME(vcdBypass),
    QOR_NAME(vcdCockosExtension),
};
// The array takes its size from its entries, so a member added to TVstCanDo without a name here
// stops compilation.
static_assert(kCanDoNames.size() == kVstCanDoCount);

constexpr std::array kPluginCategoryNames = {
    QOR_NAME(vpcUnknown),    QOR_NAME(vpcEffect),         QOR_NAME(vpcSynth),      QOR_NAME(vpcAnalysis),
    QOR_NAME(vpcMastering),  QOR_NAME(vpcSpacializer),    QOR_NAME(vpcRoomFx),     QOR_NAME(vpcSurroundFx),
    QOR_NAME(vpcRestoration), QOR_NAME(vpcOfflineProcess), QOR_NAME(vpcShell),     QOR_NAME(vpcGenerator),
};

constexpr std::array kProcessPrecisionNames = {QOR_NAME(pp32), QOR_NAME(pp64)};

#undef QOR_NAME

// In member order.
constexpr std::array<const char*, kVstCanDoCount> kCanDoTexts = {
    "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent",
    "receiveVstTimeInfo", "offline", "plugAsChannelInsert", "plugAsSend", "mixDryWet", "noRealTime",
    "multipass", "metapass", "1in1out", "1in2out", "2in1out", "2in2out", "2in4out", "4in2out", "4in4out",
    "4in8out", "8in4out", "8in8out", "midiProgramNames", "LiveWithoutToolbar", "conformsToWindowRules",
    "bypass", "hasCockosExtensions",
};

// The comparison is exact, including case. The property serves just to name the culprit in the
// error text.
int32_t ValueOfName(std::span<const TIdentifierName> names, const std::string& name,
                    const TDeclaredProperty& property) {
  const auto found = std::ranges::find_if(names, [&](const TIdentifierName& entry) { return name == entry.Name; });
  if (found == names.end())
    throw EPropertyError(FormatText("Invalid value %s of %s", name.c_str(), property.Name.c_str()));
  return found->Value;
}

}  // namespace

// The spans view constant tables with static storage, so they stay valid for the whole run and
// callers need not copy them.
std::span<const TIdentifierName> EffFlagNames() { return kEffFlagNames; }
std::span<const TIdentifierName> CanDoNames() { return kCanDoNames; }
std::span<const TIdentifierName> PluginCategoryNames() { return kPluginCategoryNames; }
std::span<const TIdentifierName> ProcessPrecisionNames() { return kProcessPrecisionNames; }

// Indexes without a range check, so canDo must be a real member, 0 to 27.
const char* CanDoText(TVstCanDo canDo) { return kCanDoTexts[static_cast<std::size_t>(canDo)]; }

int32_t IdentifierValue(std::span<const TIdentifierName> names, const TDeclaredProperty& property) {
  return ValueOfName(names, DeclaredValue<TIdentifier>(property).Name, property);
}

// An empty set gives 0 and a repeated name changes nothing, because bits are combined with OR.
// effFlagsHasEditor and effFlagsIsSynth together give 1 + 256 = 257. One unknown name raises the
// error for the whole set, so no partial result is returned.
uint32_t IdentifierSetBits(std::span<const TIdentifierName> names, const TDeclaredProperty& property) {
  uint32_t bits = 0;
  for (const std::string& name : DeclaredValue<TIdentifierSet>(property).Names)
    bits |= 1u << ValueOfName(names, name, property);
  return bits;
}
