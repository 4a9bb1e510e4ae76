// SPDX-License-Identifier: GPL-3.0-or-later
#include "lv2/Qor_Lv2Turtle.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "lv2/Qor_Lv2Ports.h"

namespace {

// Writes the Turtle descriptions an LV2 host reads: a short manifest built from the entry alone,
// and a full document built from a live module. Both texts open with these prefixes, which the
// shortened names further down rely on. The document's ports take their numbers from
// TLv2PortLayout, the same layout the running plug-in uses, so the text and the instance agree.
// Parameter symbols come from display names through Lv2Symbol, both for the ports and for the UI's
// notifications.
constexpr std::string_view kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

struct TUnitName {
  std::string_view Label;
  std::string_view Unit;
};
// The declarations' unit labels LV2 has a unit for; others go without one.
constexpr std::array<TUnitName, 7> kUnits = {{
    {"\xC2\xB0", "units:degree"},
    {"dB", "units:db"},
    {"Hz", "units:hz"},
    {"kHz", "units:khz"},
    {"ms", "units:ms"},
    {"s", "units:s"},
    {"%", "units:pc"},
}};

// Appends the pieces in order into a new string; the views need to last only for the call.
std::string Join(std::initializer_list<std::string_view> Pieces) {
  std::string Text;
  for (const std::string_view Piece : Pieces) Text.append(Piece);
  return Text;
}

// Makes a Turtle string literal, putting a backslash before quotes and backslashes, so that 5"
// becomes "5\"" in the text.
std::string Quoted(std::string_view Text) {
  std::string Result = "\"";
  for (const char Character : Text) {
    if (Character == '"' || Character == '\\') Result += '\\';
    Result += Character;
  }
  Result += '"';
  return Result;
}

std::string Uri(std::string_view Text) { return Join({"<", Text, ">"}); }

// The shortest text that reads back as the same single, always a decimal.
std::string Decimal(float Value) {
  std::array<char, 32> Buffer{};
  const auto End = std::to_chars(Buffer.data(), Buffer.data() + Buffer.size(), Value).ptr;
  std::string Text(Buffer.data(), End);
  // A bare 440 would read as a Turtle integer, so it becomes 440.0; 0.5 and 1e+10 already have a
  // point or an exponent and stay as they are.
  if (Text.find_first_of(".e") == std::string::npos) Text += ".0";
  return Text;
}

// Both the URI and the form are needed: the text cannot name a UI without the one, nor can the
// binary show it without the other.
bool HasEditor(const TLv2Entry& Entry) { return Entry.EditorUri && Entry.EditorForm; }

// Builds the parts of the document that depend on the module's ports. It holds a reference, so the
// module must outlive it.
class TDocument {
 public:
  explicit TDocument(TVSTModule& Module) : FModule(Module), FLayout(TLv2PortLayout::Of(Module)) {}

  // The plug-in's ports, as the object list of lv2:port ending the statement.
  std::string Ports() {
    std::string Text;
    for (uint32_t Channel = 0; Channel < FLayout.Inputs; ++Channel) Text += AudioPort(Channel, true);
    for (uint32_t Channel = 0; Channel < FLayout.Outputs; ++Channel) Text += AudioPort(Channel, false);
    Text += LatencyPort();
    for (uint32_t Index = 0; Index < FLayout.Parameters; ++Index) Text += ParameterPort(static_cast<int32_t>(Index));
    // Port entries are separated by commas; the last one ends the statement.
    Text.resize(Text.size() - std::strlen(kPortSeparator));
    Text += " .\n";
    return Text;
  }

  // The UI wants the parameter ports' values.
  std::string Notifications(const std::string& PluginUri) {
    std::string Text;
    // Refers to ports by symbol rather than index, through the same Symbol function that
    // ParameterPort uses, so the two match. Each entry ends in a semicolon, leaving the UI's
    // statement open for its caller to finish.
    for (uint32_t Index = 0; Index < FLayout.Parameters; ++Index)
      Text += Join({"\tui:portNotification [\n\t\tui:plugin ", Uri(PluginUri), " ;\n\t\tlv2:symbol ",
                    Quoted(Symbol(static_cast<int32_t>(Index))), " ;\n\t\tui:protocol ui:floatProtocol\n\t] ;\n"});
    return Text;
  }

 private:
  static constexpr const char* kPortSeparator = " , ";

  std::string Symbol(int32_t Parameter) { return Lv2Symbol(FModule.ParameterProperties()[Parameter].DisplayName()); }

  // Properties is either empty or starts with its own " ;", because the name before it leaves the
  // statement open. The separator is added to every port, and Ports removes the last one.
  static std::string Port(uint32_t Index, std::string_view Kinds, std::string_view Symbol, std::string_view Name,
                          std::string_view Properties) {
    return Join({"[\n\t\ta ", Kinds, " ;\n\t\tlv2:index ", std::to_string(Index), " ;\n\t\tlv2:symbol ",
                 Quoted(Symbol), " ;\n\t\tlv2:name ", Quoted(Name), Properties, "\n\t]", kPortSeparator});
  }

  std::string AudioPort(uint32_t Channel, bool Input) {
    // Zeroed first, so the caption reads as empty if the module fills nothing in.
    TVstPinProperties Pin{};
    const auto Index = static_cast<int32_t>(Channel);
    if (Input)
      FModule.HostCallGetInputProperties(Index, 0, &Pin, 0.0f);
    else
      FModule.HostCallGetOutputProperties(Index, 0, &Pin, 0.0f);
    const std::string Number = std::to_string(Channel + 1);
    // Symbols count from 1 within each direction, while indexes run on: with 2 inputs, the second
    // output is out_2 at index 3. The caption's length is bounded by its array, in case no
    // terminator fits.
    return Port(Input ? Channel : FLayout.FirstOutput() + Channel,
                Input ? "lv2:AudioPort , lv2:InputPort" : "lv2:AudioPort , lv2:OutputPort",
                Join({Input ? "in_" : "out_", Number}), std::string_view(Pin.Caption, strnlen(Pin.Caption, sizeof(Pin.Caption))),
                "");
  }

  // Sits between the audio and the parameter ports. The designation and reportsLatency tell the
  // host that this value, in frames, is the plug-in's delay.
  std::string LatencyPort() {
    return Port(FLayout.Latency(), "lv2:ControlPort , lv2:OutputPort", "latency", "Latency",
                " ;\n\t\tlv2:designation lv2:latency ;\n\t\tlv2:portProperty lv2:reportsLatency , lv2:integer ;"
                "\n\t\tunits:unit units:frame ;\n\t\tlv2:minimum 0");
  }

  std::string ParameterPort(int32_t Parameter) {
    TCustomVstParameterProperty& Declaration = FModule.ParameterProperties()[Parameter];
    // Ordered as in TLv2Plugin, so the published range is the one that incoming port values are
    // clamped to.
    const auto [Lowest, Highest] = std::minmax({Declaration.Min(), Declaration.Max()});
    // The default is the value the module holds now, so the module passed in should be freshly
    // opened, not one in use.
    std::string Properties = Join({" ;\n\t\tlv2:default ", Decimal(FModule.Parameter(Parameter)),
                                   " ;\n\t\tlv2:minimum ", Decimal(Lowest), " ;\n\t\tlv2:maximum ", Decimal(Highest)});
    // The label must match exactly, including case: "Hz" gives units:hz, while "hz" gives no unit.
    const auto Unit = std::find_if(kUnits.begin(), kUnits.end(),
                                   [&](const TUnitName& Known) { return Known.Label == Declaration.Units(); });
    if (Unit != kUnits.end()) Properties += Join({" ;\n\t\tunits:unit ", Unit->Unit});
    if (Declaration.HasFlag(ppfParameterIsSwitch)) Properties += " ;\n\t\tlv2:portProperty lv2:toggled";
    return Port(FLayout.FirstParameter() + static_cast<uint32_t>(Parameter), "lv2:ControlPort , lv2:InputPort",
                Symbol(Parameter), Declaration.DisplayName(), Properties);
  }

  TVSTModule& FModule;
  TLv2PortLayout FLayout;
};

}  // namespace

// Turns a display name into an LV2 symbol, which may hold only letters, digits and underscores and
// may not start with a digit. "Cut-Off 2" becomes cut_off_2 and "3 Band" becomes _3_band. A name
// without ASCII letters or digits gives an empty symbol.
std::string Lv2Symbol(const std::string& Name) {
  constexpr char kLowerCaseBit = 0x20;
  std::string Symbol;
  bool Separated = false;
  for (const char Character : Name) {
    const bool Letter = (Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z');
    const bool Digit = Character >= '0' && Character <= '9';
    if (!Letter && !Digit) {
      // Only remembers the gap, so a run of separators gives one underscore, and leading or
      // trailing ones give none: "Mix (%)" becomes mix.
      Separated = !Symbol.empty();
      continue;
    }
    if (Separated || (Symbol.empty() && Digit)) Symbol += '_';
    Separated = false;
    // Setting this bit turns an ASCII capital into its small letter, 'A' (0x41) into 'a' (0x61);
    // digits are copied unchanged.
    Symbol += Letter ? static_cast<char>(Character | kLowerCaseBit) : Character;
  }
  return Symbol;
}

// Points the host to the binary and to the document for the rest. It needs no module, so the UI is
// listed on the entry's word alone.
std::string Lv2ManifestEntries(const TLv2Entry& Entry, const std::string& Binary, const std::string& Document) {
  const std::string Files = Join({" ;\n\tlv2:binary ", Uri(Binary), " ;\n\trdfs:seeAlso ", Uri(Document), " .\n"});
  std::string Text = Join({kPrefixes, Uri(Entry.PluginUri), "\n\ta lv2:Plugin", Files});
  if (HasEditor(Entry))
    Text += Join({"\n", Uri(Entry.EditorUri), "\n\ta ui:X11UI ;\n\tui:binary ", Uri(Binary), " ;\n\trdfs:seeAlso ",
                  Uri(Document), " .\n"});
  return Text;
}

std::string Lv2PluginDocument(const TLv2Entry& Entry, TVSTModule& Module) {
  TDocument Document(Module);
  // Here the module must also flag an editor, a stricter test than the manifest's.
  const bool Editor = HasEditor(Entry) && (Module.Flags() & EffFlagBit(effFlagsHasEditor));
  std::string Text = Join({kPrefixes, Uri(Entry.PluginUri), "\n\ta lv2:Plugin , doap:Project ;\n\tdoap:name ", Quoted(Module.EffectName()),
                           " ;\n\tdoap:license ", Uri(Entry.License), " ;\n\tdoap:maintainer [\n\t\tfoaf:name ",
                           Quoted(Module.VendorName()), "\n\t] ;\n\tdoap:release [\n\t\tdoap:revision ",
                           Quoted(Module.VersionText()), "\n\t] ;\n\tlv2:minorVersion ",
                           std::to_string(Module.VersionMinor()), " ;\n\tlv2:microVersion ",
                           std::to_string(Module.VersionRelease()),
                           " ;\n\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;"
                           "\n\topts:supportedOption bufsz:maxBlockLength ;\n"});
  // Has to come before the ports, since Ports ends the plug-in's statement with a full stop.
  if (Editor) Text += Join({"\tui:ui ", Uri(Entry.EditorUri), " ;\n"});
  Text += Join({"\tlv2:port ", Document.Ports()});
  // The UI is a second statement with its own subject. It requires the parent window, without
  // which TLv2Editor raises, and the idle interface, which drives the form's events; resizing
  // remains optional.
  if (Editor)
    Text += Join({"\n", Uri(Entry.EditorUri),
                  "\n\ta ui:X11UI ;\n\tlv2:requiredFeature ui:parent , ui:idleInterface ;\n\tlv2:optionalFeature "
                  "ui:resize ;\n",
                  Document.Notifications(Entry.PluginUri), "\tlv2:extensionData ui:idleInterface .\n"});
  return Text;
}
