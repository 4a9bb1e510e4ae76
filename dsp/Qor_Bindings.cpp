// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/Qor_Bindings.h"

#include <algorithm>

namespace {

// Function-local so that bindings made during static initialisation of any
// unit find them; they outlive every binding made after them.
std::vector<TCustomFunctionBinding*>& BindingRegistry() {
  static std::vector<TCustomFunctionBinding*> registry;
  return registry;
}

std::vector<TFunctionBindingList*>& BindingListRegistry() {
  static std::vector<TFunctionBindingList*> registry;
  return registry;
}

// Removes every occurrence and keeps the order of the rest; an item that is not in the list
// changes nothing.
template <class T>
void EraseAll(std::vector<T*>& list, const T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TProcessorFeatures FeaturesOf(const TProcessorInfo& info) {
  TProcessorFeatures features;
  if (info.HasMMX()) features.Include(pfMMX);
  if (info.HasExMMX()) features.Include(pfEMMX);
  if (info.Has3DNow()) features.Include(pf3DNow);
  if (info.HasEx3DNow()) features.Include(pf3DNowExt);
  if (info.HasConditionalMove()) features.Include(pfCMOV);
  if (info.HasAVX2()) features.Include(pfAVX2);
  if (info.HasFMA()) features.Include(pfFMA);
  // The SSE levels come as a set of their own enumeration, so this table pairs each with its
  // feature bit.
  constexpr struct {
    TSSESupport Support;
    TProcessorFeature Feature;
  } sseFeatures[] = {{ssSSE, pfSSE},   {ssSSE2, pfSSE2},   {ssSSE3, pfSSE3}, {ssSSE3x, pfSSE3x},
                     {ssSSE4A, pfSSE4A}, {ssSSE4B, pfSSE4B}, {ssSSE5, pfSSE5}, {ssAVX, pfAVX}};
  const TSSESupports supported = info.SupportsSSE();
  for (const auto& pair : sseFeatures)
    if (supported.Contains(pair.Support)) features.Include(pair.Feature);
  return features;
}

TProcessorFeatures ProcessorFeatures() {
  static const TProcessorFeatures features = FeaturesOf(ProcessorInfo());
  return features;
}

TCustomFunctionBinding::TCustomFunctionBinding(void* prototype, TCodePointer defaultProc)
    : FDefaultProc(defaultProc), FPrototype(prototype) {
  // The destructor walks the list registry: make sure it outlives this binding.
  BindingListRegistry();
  BindingRegistry().push_back(this);
}

// Lists hold bindings without owning them, so a dying binding takes itself out of every live list;
// otherwise a later Rebind would follow a dangling pointer.
TCustomFunctionBinding::~TCustomFunctionBinding() {
  EraseAll(BindingRegistry(), static_cast<const TCustomFunctionBinding*>(this));
  for (TFunctionBindingList* list : BindingListRegistry()) list->RemoveBinding(this);
}

// The loop does not stop at the first match: each fitting version is installed in turn and the
// last one stays. With versions needing {}, {pfMMX} and {pfMMX, pfSSE2} and only pfMMX available,
// the first two are installed and the second remains.
void TCustomFunctionBinding::Rebind(TProcessorFeatures availableFeatures) {
  for (const TFunctionVersion& version : FFunctions)
    if (version.RequiredFeatures.IsSubsetOf(availableFeatures)) Install(version.Proc);
}

// Looks at added versions only; the default function counts only if it was also passed to Add.
bool TCustomFunctionBinding::HasVersion(TCodePointer proc) const {
  return std::any_of(FFunctions.begin(), FFunctions.end(),
                     [proc](const TFunctionVersion& version) { return version.Proc == proc; });
}

// Calling the registry here builds it before this constructor ends, so for static lists it is
// destroyed after them.
TFunctionBindingList::TFunctionBindingList() { BindingListRegistry().push_back(this); }

TFunctionBindingList::~TFunctionBindingList() { EraseAll(BindingListRegistry(), static_cast<const TFunctionBindingList*>(this)); }

bool TFunctionBindingList::HasBinding(const TCustomFunctionBinding* binding) const {
  return std::find(FList.begin(), FList.end(), binding) != FList.end();
}

void TFunctionBindingList::RemoveBinding(const TCustomFunctionBinding* binding) { EraseAll(FList, binding); }

// Matches the address of the bound variable, not the function it points at.
TCustomFunctionBinding* TFunctionBindingList::GetBindingByPointer(const void* prototype) const {
  for (TCustomFunctionBinding* binding : FList)
    if (binding->Prototype() == prototype) return binding;
  return nullptr;
}

TCustomFunctionBinding* TFunctionBindingList::GetBindingByPointer(TCodePointer proc) const {
  for (TCustomFunctionBinding* binding : FList)
    if (binding->HasVersion(proc)) return binding;
  return nullptr;
}

void TFunctionBindingList::Rebind(TProcessorFeatures availableFeatures) {
  for (TCustomFunctionBinding* binding : FList) binding->Rebind(availableFeatures);
}

// These are the live registries, not copies: creating or destroying a binding or a list while
// walking its registry can invalidate the iterators.
const std::vector<TCustomFunctionBinding*>& RegisteredBindings() { return BindingRegistry(); }
const std::vector<TFunctionBindingList*>& RegisteredBindingLists() { return BindingListRegistry(); }
