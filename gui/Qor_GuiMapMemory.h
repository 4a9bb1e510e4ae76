// SPDX-License-Identifier: GPL-3.0-or-later
// Storage in process memory for a map kind: one aligned block of
// Width x Height elements, reallocated (and zeroed) when its byte count changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "gui/Qor_GuiMapPlacement.h"
#include "common/Qor_MemoryUtils.h"

// `TBase` provides FDataPointer (TElement*), FDataSize and UpdateHeaderSize().
template <class TBase, class TElement>
class TGuiMapMemory : public TBase {
 public:
  void Resize(std::int32_t width, std::int32_t height) override {
    TBase::CheckSize(width, height);
    if (width == this->Width() && height == this->Height()) return;
    TAlignedArray<TElement> block(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (this->FDataPointer) CopyOverlap(this->FDataPointer, this->Width(), this->Height(), block.Data(), width, height);
    this->StoreSize(width, height);
    Adopt(std::move(block));
  }

  void Turn(bool counterClockwise) override {
    TAlignedArray<TElement> block(FStorage.Count());
    if (this->FDataPointer) TurnBlock(this->FDataPointer, this->Width(), this->Height(), block.Data(), counterClockwise);
    this->StoreSize(this->Height(), this->Width());
    Adopt(std::move(block));
  }

 protected:
  // The callbacks of the size change fire before the block is reallocated.
  void SizeChanged() override {
    TBase::SizeChanged();
    AllocateStorage();
  }
  void HeightChanged(bool updateNow) override {
    TBase::HeightChanged(updateNow);
    if (updateNow) AllocateStorage();
  }
  void WidthChanged(bool updateNow) override {
    TBase::WidthChanged(updateNow);
    if (updateNow) AllocateStorage();
  }

  // An unchanged byte count keeps the block and its pixels (read with the
  // new row length); any other reallocates and zeroes it.
  virtual void AllocateStorage() {
    const std::size_t count = static_cast<std::size_t>(this->Width()) * static_cast<std::size_t>(this->Height());
    if (static_cast<std::size_t>(this->FDataSize) == count * sizeof(TElement)) return;
    FStorage.Resize(count);
    this->FDataPointer = FStorage.Data();
    this->FDataSize = static_cast<std::int32_t>(count * sizeof(TElement));
    this->Clear();
  }

 private:
  void Adopt(TAlignedArray<TElement>&& block) {
    FStorage = std::move(block);
    this->FDataPointer = FStorage.Data();
    this->FDataSize = static_cast<std::int32_t>(FStorage.Count() * sizeof(TElement));
    this->UpdateHeaderSize();
  }

  TAlignedArray<TElement> FStorage;
};
