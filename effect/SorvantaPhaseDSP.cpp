// SPDX-License-Identifier: GPL-3.0-or-later
#include "SorvantaPhaseDSP.h"

namespace {

// The module's declaration: the declared properties that differ from the
// framework's defaults, applied in this order through the ordinary setters.
// Callbacks are named here once the module publishes methods of those names.
const TDeclarationRegistrar kDeclaration(TDeclaration{
    .ClassName = "TSorvantaPhaseModule",
    .RootName = "SorvantaPhaseModule",
    .Properties =
        {
            {"Flags", TIdentifierSet{{"effFlagsHasEditor", "effFlagsCanReplacing"}}},
            {"Version", std::string("1.0")},
            {"EffectName", std::string("Rotaphon")},
            {"ProductName", std::string("Qor Effect Examples")},
            {"VendorName", std::string("Qor Audio Project")},
            {"PlugCategory", TIdentifier{"vpcEffect"}},
            {"SampleRate", 44100.0},
            {"IORatio", 1.0},
            {"UniqueID", std::string("Phas")},
        },
});

}  // namespace

TSorvantaPhaseModule::TSorvantaPhaseModule() = default;

TSorvantaPhaseModule::~TSorvantaPhaseModule() = default;

void TSorvantaPhaseModule::DeclarationClasses(std::vector<std::string>& names) const {
  TVSTModule::DeclarationClasses(names);
  names.emplace_back("TSorvantaPhaseModule");
}
