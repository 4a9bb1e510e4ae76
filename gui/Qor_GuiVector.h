// SPDX-License-Identifier: GPL-3.0-or-later
// Geometric shapes in 24.8 fixed-point pixel coordinates.
#pragma once

#include "common/Qor_Classes.h"
#include "gui/Qor_GuiFixedPoint.h"

// Gives shapes a change notification and a way to copy state between different shape types. A
// line's setters run one overridable step per coordinate, and by default these all lead to the
// single Changed step that calls OnChange. Copying is done through Assign, since the copy
// constructor and copy assignment are deleted.
class TGuiCustomGeometricShape : public TObject {
 public:
  TGuiCustomGeometricShape() = default;
  TGuiCustomGeometricShape(const TGuiCustomGeometricShape&) = delete;
  TGuiCustomGeometricShape& operator=(const TGuiCustomGeometricShape&) = delete;

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent event) { FOnChange = event; }

  // The source's type decides what is copied, because the virtual call is made on the source with
  // this shape as its destination.
  void Assign(const TGuiCustomGeometricShape& source) { source.AssignTo(*this); }
  // Copies OnChange (and, between lines, the coordinates).
  virtual void AssignTo(TGuiCustomGeometricShape& destination) const { destination.FOnChange = FOnChange; }

 protected:
  virtual void Changed();

 private:
  TNotifyEvent FOnChange;
};

class TGuiCustomLine : public TGuiCustomGeometricShape {
 public:
  TFixed24Dot8Point XA() const { return FXA; }
  TFixed24Dot8Point YA() const { return FYA; }
  TFixed24Dot8Point XB() const { return FXB; }
  TFixed24Dot8Point YB() const { return FYB; }
  // Each runs its change step only when the value differs.
  void SetXA(TFixed24Dot8Point value);
  void SetYA(TFixed24Dot8Point value);
  void SetXB(TFixed24Dot8Point value);
  void SetYB(TFixed24Dot8Point value);

  void AssignTo(TGuiCustomGeometricShape& destination) const override;

 protected:
  // An override replaces the notification, so it must call Changed or the inherited step if
  // OnChange is still to fire. The new value is already stored when it runs.
  virtual void XAChanged() { Changed(); }
  virtual void YAChanged() { Changed(); }
  virtual void XBChanged() { Changed(); }
  virtual void YBChanged() { Changed(); }

 private:
  TFixed24Dot8Point FXA, FYA, FXB, FYB;
};

class TGuiLine final : public TGuiCustomLine {};
