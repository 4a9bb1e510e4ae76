// SPDX-License-Identifier: GPL-3.0-or-later
// Applying the declared parameters, categories and programs of a module.
#include <map>
#include <string_view>

#include "vst/Qor_VSTIdentifiers.h"
#include "vst/Qor_VSTModuleWithPrograms.h"

namespace {

// Turns the declared properties of a module into calls on its setters, events and collections.
// SetDeclaredProperty finds the name in a table of small functions and hands names it does not
// hold to the base class. A collection property appends one entry per declared item and then fills
// it, through ApplyParameterDeclaration, ApplyProgramDeclaration or, for categories, a short loop
// in the table itself. Inside an item there is no base class to ask, so an unknown name ends in
// UnknownProperty and an EPropertyError. Settings take effect in declared order, which matters
// where one setter reads or changes another's value.
#define QOR_NAME(Member) {#Member, static_cast<int32_t>(Member)}
// Text and value of an entry come from the same enumerator, so a declaration has to spell a flag
// exactly as the code does.
const TIdentifierName kParameterFlagNames[] = {
    QOR_NAME(ppfParameterIsSwitch),          QOR_NAME(ppfParameterUsesIntegerMinMax),
    QOR_NAME(ppfParameterUsesFloatStep),     QOR_NAME(ppfParameterUsesIntStep),
    QOR_NAME(ppfParameterSupportsDisplayIndex), QOR_NAME(ppfParameterSupportsDisplayCategory),
    QOR_NAME(ppfParameterCanRamp),
};
#undef QOR_NAME

// Written out by hand because these enumerators are scoped: the macro above would produce the text
// "TCurveType::ctLinear" instead of the bare "ctLinear".
const TIdentifierName kCurveNames[] = {
    {"ctLinear", static_cast<int32_t>(TCurveType::ctLinear)},
    {"ctLogarithmic", static_cast<int32_t>(TCurveType::ctLogarithmic)},
    {"ctExponential", static_cast<int32_t>(TCurveType::ctExponential)},
    {"ctFrequencyScale", static_cast<int32_t>(TCurveType::ctFrequencyScale)},
};

using TModule = TVSTModuleWithPrograms;
using TPropertySetter = void (*)(TModule&, const TDeclaredProperty&);

// Makes a plain function for each event member, so that events fit into the same table of function
// pointers as the lambdas, which capture nothing.
template <auto TModule::*Event>
constexpr TPropertySetter kBindMethod = &BindDeclaredMethod<Event, TModule>;

// The parameter setters that use this take single precision, so the declared number is rounded to
// the nearest float here.
float DeclaredSingle(const TDeclaredProperty& property) { return static_cast<float>(DeclaredFloat(property)); }

// Because it never returns, callers can use a lookup result right after it without an else branch.
[[noreturn]] void UnknownProperty(const TDeclaredProperty& property) {
  throw EPropertyError(FormatText("Property %s not found", property.Name.c_str()));
}

}  // namespace

void TVSTModuleWithPrograms::SetDeclaredProperty(const TDeclaredProperty& property) {
  // Built once, on the first call, and shared by all modules. The keys are views of string
  // literals, which live as long as the program; a key viewing a temporary string would dangle.
  static const std::map<std::string_view, TPropertySetter> setters = {
      {"ParameterProperties",
       [](TModule& module, const TDeclaredProperty& declared) {
         // Add appends, so declared items join whatever the collection already holds. The new
         // parameter is in the collection before its settings are applied, and if one of them
         // throws it stays there with the settings made so far.
         for (const TDeclaredItem& item : DeclaredValue<TDeclaredCollection>(declared).Items)
           module.ApplyParameterDeclaration(module.FParameterProperties.Add(), item);
       }},
      {"ParameterCategories",
       [](TModule& module, const TDeclaredProperty& declared) {
         // Declare categories before the parameters that use them: a parameter's SetCategory looks
         // its category up by name and adds a new entry when it finds none.
         for (const TDeclaredItem& item : DeclaredValue<TDeclaredCollection>(declared).Items) {
           TCustomVstParameterCategory& category = module.FParameterCategories.Add();
           for (const TDeclaredProperty& setting : item.Properties) {
             // DisplayName is the one setting a category accepts. Until it is applied the entry
             // carries its default name, "Category 1" at the first position.
             if (setting.Name != "DisplayName") UnknownProperty(setting);
             category.SetDisplayName(DeclaredValue<std::string>(setting));
           }
         }
       }},
      {"Programs",
       [](TModule& module, const TDeclaredProperty& declared) {
         // As with parameters, each program is appended first and filled afterwards.
         for (const TDeclaredItem& item : DeclaredValue<TDeclaredCollection>(declared).Items)
           module.ApplyProgramDeclaration(module.FPrograms.Add(), item);
       }},
      {"CurrentProgram",
       [](TModule& module, const TDeclaredProperty& declared) { module.SetCurrentProgram(DeclaredInt32(declared)); }},
      {"CurrentProgramName",
       [](TModule& module, const TDeclaredProperty& declared) {
         module.SetCurrentProgramName(DeclaredValue<std::string>(declared));
       }},
      // Counts follow the collections.
      {"numParams", [](TModule&, const TDeclaredProperty&) {}},
      {"numPrograms", [](TModule&, const TDeclaredProperty&) {}},
      {"OnParameterChange", kBindMethod<&TModule::OnParameterChange>},
      {"OnParameterSizeFailed", kBindMethod<&TModule::OnParameterSizeFailed>},
      {"OnGetChunkParameter", kBindMethod<&TModule::OnGetChunkParameter>},
      {"OnBeforeProgramChange", kBindMethod<&TModule::OnBeforeProgramChange>},
      {"OnAfterProgramChange", kBindMethod<&TModule::OnAfterProgramChange>},
      {"OnBeginSetProgram", kBindMethod<&TModule::OnBeginSetProgram>},
      {"OnEndSetProgram", kBindMethod<&TModule::OnEndSetProgram>},
      {"OnBeginLoadBank", kBindMethod<&TModule::OnBeginLoadBank>},
      {"OnBeginLoadProgram", kBindMethod<&TModule::OnBeginLoadProgram>},
  };
  const auto found = setters.find(property.Name);
  // Names in the table win over the base class; anything else is left for the base class to accept
  // or refuse.
  if (found == setters.end()) return TVSTModuleWithMidi::SetDeclaredProperty(property);
  found->second(*this, property);
}

void TVSTModuleWithPrograms::ApplyParameterDeclaration(TCustomVstParameterProperty& Parameter,
                                                       const TDeclaredItem& Item) {
  using TItemSetter = void (*)(TModule&, TCustomVstParameterProperty&, const TDeclaredProperty&);
  // The module is passed to every entry for the sake of the event setters, which look their
  // methods up on it; the others leave that argument unnamed.
  static const std::map<std::string_view, TItemSetter> setters = {
      {"CanBeAutomated", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetCanBeAutomated(DeclaredValue<bool>(d));
       }},
      {"CC", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) { p.SetCC(DeclaredInt32(d)); }},
      {"Curve", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         // Changing the curve to ctLogarithmic while the minimum is not 0 also sets the curve
         // factor to maximum / minimum. With Min 20 and Max 20000 already applied the factor
         // becomes 1000 and replaces a CurveFactor declared earlier, so CurveFactor has to follow
         // Curve to last.
         p.SetCurve(static_cast<TCurveType>(IdentifierValue(kCurveNames, d)));
       }},
      {"CurveFactor", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetCurveFactor(DeclaredSingle(d));
       }},
      {"Category", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetCategory(DeclaredValue<std::string>(d));
       }},
      {"DisplayName", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         // Also renews the short label while that is empty or still the shortened form of the old
         // name.
         p.SetDisplayName(DeclaredValue<std::string>(d));
       }},
      {"Flags", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         // GetVstProperties passes the declared integer range and the declared steps on only where
         // the matching flag is set. A MinInteger without ppfParameterUsesIntegerMinMax is stored,
         // but the host is told 0.
         p.SetFlags(IdentifierSetBits(kParameterFlagNames, d));
       }},
      {"LargeStepFloat", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetLargeStepFloat(DeclaredSingle(d));
       }},
      {"LargeStepInteger", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetLargeStepInteger(DeclaredInt32(d));
       }},
      {"Max", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) { p.SetMax(DeclaredSingle(d)); }},
      {"MaxInteger", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetMaxInteger(DeclaredInt32(d));
       }},
      {"Min", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) { p.SetMin(DeclaredSingle(d)); }},
      {"MinInteger", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetMinInteger(DeclaredInt32(d));
       }},
      {"ReportVST2Properties", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetReportVST2Properties(DeclaredValue<bool>(d));
       }},
      {"ShortLabel", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetShortLabel(DeclaredValue<std::string>(d));
       }},
      {"SmallStepFloat", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetSmallStepFloat(DeclaredSingle(d));
       }},
      {"SmoothingFactor", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         // A factor outside the range from 0 up to, but not including, 1 raises no error: 1.0 is
         // stored as 0, which means no smoothing.
         p.SetSmoothingFactor(DeclaredSingle(d));
       }},
      {"StepFloat", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetStepFloat(DeclaredSingle(d));
       }},
      {"StepInteger", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetStepInteger(DeclaredInt32(d));
       }},
      {"Units", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetUnits(DeclaredValue<std::string>(d));
       }},
      {"UseDefaultString2ParameterHandler", [](TModule&, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.SetUseDefaultString2ParameterHandler(DeclaredValue<bool>(d));
       }},
      {"VSTModule", [](TModule&, TCustomVstParameterProperty&, const TDeclaredProperty&) {}},
      {"OnParameterChange", [](TModule& m, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.OnParameterChange = m.FindMethod<TParameterChangeEvent>(d);
       }},
      {"OnCustomParameterLabel", [](TModule& m, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.OnCustomParameterLabel = m.FindMethod<TCustomParameterLabelEvent>(d);
       }},
      {"OnCustomParameterDisplay", [](TModule& m, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.OnCustomParameterDisplay = m.FindMethod<TCustomParameterDisplayEvent>(d);
       }},
      {"OnStringToParameter", [](TModule& m, TCustomVstParameterProperty& p, const TDeclaredProperty& d) {
         p.OnStringToParameter = m.FindMethod<TString2ParameterEvent>(d);
       }},
  };
  // The order of the declaration counts, not that of the table; a name given twice is applied
  // twice.
  for (const TDeclaredProperty& property : Item.Properties) {
    const auto found = setters.find(property.Name);
    if (found == setters.end()) UnknownProperty(property);
    found->second(*this, Parameter, property);
  }
}

void TVSTModuleWithPrograms::ApplyProgramDeclaration(TCustomVstProgram& Program, const TDeclaredItem& Item) {
  // VSTModule is matched only to be ignored: it makes the last condition false and drops out of
  // the chain, while any other unlisted name throws.
  for (const TDeclaredProperty& property : Item.Properties) {
    const std::string& name = property.Name;
    if (name == "DisplayName") Program.SetDisplayName(DeclaredValue<std::string>(property));
    else if (name == "OnInitialize") Program.OnInitialize = FindMethod<TNotifyEvent>(property);
    else if (name == "OnStoreChunk") Program.OnStoreChunk = FindMethod<TChunkEvent>(property);
    else if (name == "OnLoadChunk") Program.OnLoadChunk = FindMethod<TChunkEvent>(property);
    else if (name != "VSTModule") UnknownProperty(property);
  }
}
