// SPDX-License-Identifier: GPL-3.0-or-later
// The non-visual container component that modules derive from, and the
// two-step construction that C++ needs: constructors set defaults, then the
// after-construction step runs on the complete object (declaration, creation
// callback). Destruction mirrors it: the before-destruction step runs on the
// complete object (parts released, destruction callback), then the destructors.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "common/Qor_Classes.h"
#include "platform/Qor_Declarations.h"

class TDataModule : public TObject {
 public:
  TDataModule() = default;
  TDataModule(const TDataModule&) = delete;
  TDataModule& operator=(const TDataModule&) = delete;

  // Runs once on the complete object, right after construction.
  virtual void AfterConstruction();
  // Runs once on the complete object, right before destruction.
  virtual void BeforeDestruction();

  // Applies one declared property through its setter. Each layer handles its
  // own names and hands the others to its base; an unknown name raises EPropertyError.
  virtual void SetDeclaredProperty(const TDeclaredProperty& property);

  // Around the reading of each declaration: layers prepare for it and check what it gave.
  virtual void BeginReadDeclaration() {}
  virtual void EndReadDeclaration() {}

  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool value) { FOldCreateOrder = value; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

  // Binds a callback by method name: the module publishes its methods, the declaration names them.
  template <typename Event>
  void PublishMethod(const std::string& name, Event event) {
    FPublishedMethods.insert_or_assign(name, std::any(event));
  }
  // Raises EPropertyError when no method of that name and type is published.
  template <typename Event>
  Event FindMethod(const TDeclaredProperty& property) const {
    const std::string& name = DeclaredValue<TMethodName>(property).Name;
    const auto found = FPublishedMethods.find(name);
    if (found != FPublishedMethods.end())
      if (const Event* event = std::any_cast<Event>(&found->second)) return *event;
    throw EPropertyError(FormatText("Method %s for %s not found", name.c_str(), property.Name.c_str()));
  }

 protected:
  // The creation callback; an exception from it goes to the application's reporting.
  void DoCreate();
  void DoDestroy();

 private:
  bool FOldCreateOrder = false;
  std::map<std::string, std::any> FPublishedMethods;
};

// The setter of a declaration table's method entry: the module's event member
// Event gets the published method that the declaration names.
template <auto Event, class TModule>
void BindDeclaredMethod(TModule& module, const TDeclaredProperty& property) {
  using TEvent = std::remove_reference_t<decltype(module.*Event)>;
  module.*Event = module.template FindMethod<TEvent>(property);
}

// Constructs a component and runs its after-construction step.
template <typename Component, typename... Arguments>
Component* CreateComponent(Arguments&&... arguments) {
  std::unique_ptr<Component> component(new Component(std::forward<Arguments>(arguments)...));
  component->AfterConstruction();
  return component.release();
}

// Runs the before-destruction step and destroys the component; null is ignored.
void FreeComponent(TDataModule* component);
