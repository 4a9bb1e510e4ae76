// SPDX-License-Identifier: GPL-3.0-or-later
// How a module applies its declarations after construction.
#include <gtest/gtest.h>

#include "vst/Qor_VSTModule.h"

namespace {

// Creating a module through CreateComponent applies the declarations registered under the class
// names that the module lists, and these tests pin the order. The constructor publishes the two
// handlers by name, so that a declaration can refer to them as text. DeclarationClasses lists the
// names from base to derived, and the registrars hold the property values. The handlers write to
// FLog, which turns the sequence of calls into one string to compare.
class TReadingModule : public TVSTModule {
 public:
  TReadingModule() {
    PublishMethod("Created", TNotifyEvent(this, &TReadingModule::Created));
    PublishMethod("Initialized", TNotifyEvent(this, &TReadingModule::Initialized));
  }
  void DeclarationClasses(std::vector<std::string>& names) const override {
    TVSTModule::DeclarationClasses(names);
    names.emplace_back("TReadingModule");
  }
  std::string FLog;

 private:
  void Created(TObject*) { FLog += "create;"; }
  // Reads EffectName at the moment of the call, so the log entry shows which declaration had been
  // applied by then.
  void Initialized(TObject*) { FLog += "initialize(" + EffectName() + ");"; }
};

// Its own declaration applies after its base class's one.
class TDerivedReadingModule : public TReadingModule {
 public:
  // The base call comes first because the order of the names is the order of application:
  // "Derived" replaces "Base", while "Vendor" stays.
  void DeclarationClasses(std::vector<std::string>& names) const override {
    TReadingModule::DeclarationClasses(names);
    names.emplace_back("TDerivedReadingModule");
  }
};

class TBrokenReadingModule : public TReadingModule {
 public:
  void DeclarationClasses(std::vector<std::string>& names) const override {
    TReadingModule::DeclarationClasses(names);
    names.emplace_back("TBrokenReadingModule");
  }
};

const TDeclarationRegistrar kBase({"TReadingModule", "ReadingModule",
                                   {{"EffectName", std::string("Base")},
                                    {"VendorName", std::string("Vendor")},
                                    {"OnInitialize", TMethodName{"Initialized"}},
                                    {"OnCreate", TMethodName{"Created"}}}});
const TDeclarationRegistrar kDerived({"TDerivedReadingModule", "DerivedReadingModule",
                                      {{"EffectName", std::string("Derived")}}});
// The order of entries matters here: one good value before the unknown property, one after it that
// must not arrive.
const TDeclarationRegistrar kBroken({"TBrokenReadingModule", "BrokenReadingModule",
                                     {{"EffectName", std::string("Broken")},
                                      {"NoSuchProperty", int64_t{1}},
                                      {"VendorName", std::string("never read")}}});

template <typename Module>
struct TOwned {
  // Pairs creation with FreeComponent at scope end, which also holds when a test leaves early.
  Module* FModule = CreateComponent<Module>();
  ~TOwned() { FreeComponent(FModule); }
};

TEST(DeclarationReading, EachClassInTurnThenInitializeThenCreate) {
  TOwned<TReadingModule> base;
  EXPECT_EQ(base.FModule->FLog, "initialize(Base);create;");
  TOwned<TDerivedReadingModule> derived;
  EXPECT_EQ(derived.FModule->EffectName(), "Derived");
  EXPECT_EQ(derived.FModule->VendorName(), "Vendor");
  // The derived declaration names no handler; the one set by the base declaration stays and runs a
  // second time. Creation is reported once, at the end.
  EXPECT_EQ(derived.FModule->FLog, "initialize(Base);initialize(Derived);create;");
}

TEST(DeclarationReading, FailureKeepsWhatWasReadAndSkipsCreation) {
  TOwned<TBrokenReadingModule> broken;
  EXPECT_EQ(broken.FModule->EffectName(), "Broken");
  EXPECT_EQ(broken.FModule->VendorName(), "Vendor");
  EXPECT_EQ(broken.FModule->FLog, "initialize(Base);");
}

}  // namespace
