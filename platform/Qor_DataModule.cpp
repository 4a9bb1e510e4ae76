// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Qor_DataModule.h"

#include "platform/Qor_Application.h"

namespace {

// An exception from a creation or destruction callback goes to the application's reporting.
void CallReportingExceptions(const TNotifyEvent& event, TObject* sender) {
  if (!event) return;
  try {
    event(sender);
  } catch (...) {
    Application::HandleException(std::current_exception());
  }
}

}  // namespace

void TDataModule::AfterConstruction() {
  // With the old create order the creation callback already ran while the declaration was read.
  if (!FOldCreateOrder) DoCreate();
}

void TDataModule::BeforeDestruction() { DoDestroy(); }

void TDataModule::SetDeclaredProperty(const TDeclaredProperty& property) {
  if (property.Name == "OldCreateOrder")
    SetOldCreateOrder(DeclaredValue<bool>(property));
  else if (property.Name == "OnCreate")
    OnCreate = FindMethod<TNotifyEvent>(property);
  else if (property.Name == "OnDestroy")
    OnDestroy = FindMethod<TNotifyEvent>(property);
  else
    throw EPropertyError(FormatText("Property %s does not exist", property.Name.c_str()));
}

void TDataModule::DoCreate() { CallReportingExceptions(OnCreate, this); }

void TDataModule::DoDestroy() { CallReportingExceptions(OnDestroy, this); }

void FreeComponent(TDataModule* component) {
  if (!component) return;
  component->BeforeDestruction();
  delete component;
}
