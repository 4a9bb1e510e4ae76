// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Qor_GuiBlend.h"

#include <array>
#include <memory>
#include <vector>

#include "dsp/Qor_Bindings.h"
#include "gui/Qor_GuiBlendVersions.h"

namespace {

// Defines the process-wide pixel function entries and picks the version behind each one for the
// running processor. The constructor of a static object creates one binding per entry from the
// portable, MMX and SSE2 version tables and then rebinds the whole list. Until it has run the
// entries are null, so static initialisers in other units must not depend on them. The weight
// table is built at compile time and needs no such step.
constexpr std::array<TAlphaWeightEntry, 256> MakeAlphaWeightTable() {
  std::array<TAlphaWeightEntry, 256> table{};
  // The counter is 16 bits wide because it must reach 256 to end the loop; 8 bits would wrap to 0
  // first.
  for (std::uint16_t weight = 0; weight < table.size(); ++weight)
    for (std::uint16_t& lane : table[weight].Lanes) lane = weight;
  return table;
}

constexpr std::array<TAlphaWeightEntry, 256> AlphaWeights = MakeAlphaWeightTable();

}  // namespace

// Bound to the portable versions while this unit initialises, then to the
// best version the processor runs.
TBlendPixel BlendPixel = nullptr;
TBlendPixelInPlace BlendPixelInPlace = nullptr;
TBlendPixelRun BlendPixelRun = nullptr;
TBlendPixelLine BlendPixelLine = nullptr;
TCombinePixel CombinePixel = nullptr;
TCombinePixelInPlace CombinePixelInPlace = nullptr;
TCombinePixelRun CombinePixelRun = nullptr;
TCombinePixelLine CombinePixelLine = nullptr;
TBlendPixel MergePixel = nullptr;
TBlendPixelInPlace MergePixelInPlace = nullptr;
TBlendPixelLine MergePixelLine = nullptr;
TEndPixelBlending EndPixelBlending = nullptr;

const TAlphaWeightEntry* const AlphaWeightTable = AlphaWeights.data();
const TAlphaWeightEntry* const RoundingBias = &AlphaWeights[255];

namespace {

class TBlendBindingSet {
 public:
  // Creation order and version order as the binding rule expects: portable,
  // then MMX, then SSE2, the last one the processor runs winning.
  TBlendBindingSet() {
    Bind(&EndPixelBlending, &TBlendVersions::EndPixelBlending);
    Bind(&BlendPixel, &TBlendVersions::BlendPixel);
    Bind(&BlendPixelInPlace, &TBlendVersions::BlendPixelInPlace);
    Bind(&BlendPixelRun, &TBlendVersions::BlendPixelRun);
    Bind(&BlendPixelLine, &TBlendVersions::BlendPixelLine);
    Bind(&CombinePixel, &TBlendVersions::CombinePixel);
    Bind(&CombinePixelInPlace, &TBlendVersions::CombinePixelInPlace);
    Bind(&CombinePixelRun, &TBlendVersions::CombinePixelRun);
    Bind(&CombinePixelLine, &TBlendVersions::CombinePixelLine);
    Bind(&MergePixel, &TBlendVersions::MergePixel);
    Bind(&MergePixelInPlace, &TBlendVersions::MergePixelInPlace);
    Bind(&MergePixelLine, &TBlendVersions::MergePixelLine);
    FList.RebindProcessorSpecific();
  }

  TFunctionBindingList& List() { return FList; }

 private:
  // The member pointer selects the same slot in each version table, so one call per entry covers
  // all the versions.
  template <class TFunction>
  void Bind(TFunction* entry, TFunction TBlendVersions::*version) {
    auto binding = std::make_unique<TFunctionBinding<TFunction>>(entry, PortableBlendVersions.*version);
    // Added without a processor feature, so a version remains to choose when neither of the others
    // applies.
    binding->Add(PortableBlendVersions.*version);
#if defined(__SSE2__)
    // A null slot means the family has no version of this function, and the candidates added
    // before it stand.
    if (MmxBlendVersions.*version) binding->Add(MmxBlendVersions.*version, {pfMMX});
    if (Sse2BlendVersions.*version) binding->Add(Sse2BlendVersions.*version, {pfSSE2});
#endif
    // The list gets a plain pointer while FBindings keeps ownership. Moving the unique_ptr below
    // does not move the binding itself, so that pointer stays valid.
    FList.AddBinding(binding.get());
    binding->RebindProcessorSpecific();
    FBindings.push_back(std::move(binding));
  }

  // The list is destroyed after the bindings, which leave it as they go.
  TFunctionBindingList FList;
  std::vector<std::unique_ptr<TCustomFunctionBinding>> FBindings;
};

// Constructing this object fills the entries above. Their null values are constant initialisation,
// done earlier, so they cannot overwrite the bound versions.
TBlendBindingSet BlendBindingSet;

}  // namespace

TFunctionBindingList& BlendBindings() { return BlendBindingSet.List(); }
