// SPDX-License-Identifier: GPL-3.0-or-later
// A new editor learns the current values: after edit-open the module's change
// callback sees every parameter, on a virtual X server of the test's own.
#include <memory>
#include <vector>

#include "tests/support/FormFixture.h"
#include "vst/Qor_VSTModuleWithDsp.h"

namespace {

// Opening an editor replays the stored parameter values through the module's own change callback,
// and these tests check who hears them and when. The module has two parameters and one program;
// one callback sits on the module, another on the parameter declarations. SetUp stores known
// values before any editor exists, then Open sends the edit-open request with the host's window as
// parent.
class TSyncForm : public TForm {
 public:
  explicit TSyncForm(TObject* Owner) : TForm(Owner) {
    SetClientWidth(302);
    SetClientHeight(256);
  }
};

class TSyncModule : public TDspVSTModule {
 public:
  TSyncModule() {
    SetFlags(EffFlagBit(effFlagsHasEditor) | EffFlagBit(effFlagsCanReplacing));
    SetEditorFormClass(&CreateEditorForm<TSyncForm>);
    for (int Parameter = 0; Parameter < 2; ++Parameter)
      ParameterProperties().Add().OnParameterChange = TParameterChangeEvent(this, &TSyncModule::DeclarationSaw);
    Programs().Add();
  }

  void ModuleSaw(TObject*, int32_t Index, float& Value) {
    Seen.push_back({Index, Value});
    // Changing the value after recording it shows that the reference is written back: a replayed
    // 0.25 is stored as 1.25.
    Value += 1.0f;
  }
  void DeclarationSaw(TObject*, int32_t, float&) { ++DeclarationCalls; }

  struct TSeen {
    int32_t Index;
    float Value;
    friend bool operator==(const TSeen&, const TSeen&) = default;
  };
  std::vector<TSeen> Seen;
  int DeclarationCalls = 0;
};

struct TModuleDeleter {
  void operator()(TSyncModule* Module) const { FreeComponent(Module); }
};

class TEditorSync : public TFormFixture {
 protected:
  void SetUp() override {
    TFormFixture::SetUp();
    FModule.reset(CreateComponent<TSyncModule>());
    FModule->SetParameter(0, 0.25f);
    FModule->SetParameter(1, 0.5f);
    // Storing the two start values can itself reach the declaration callbacks, so the counter is
    // cleared last to count what opening causes.
    FModule->DeclarationCalls = 0;
  }
  void TearDown() override {
    // Freed before the base fixture goes, as an open form is a child of that fixture's host
    // window.
    FModule.reset();
    TFormFixture::TearDown();
  }
  intptr_t Open() {
    return FModule->Dispatcher(effEditOpen, 0, 0, reinterpret_cast<void*>(FHost->ParentHandle()), 0.0f);
  }

  std::unique_ptr<TSyncModule, TModuleDeleter> FModule;
};

TEST_F(TEditorSync, OpeningReplaysTheCurrentValuesToTheModuleOnly) {
  FModule->OnParameterChange = TParameterChangeEvent(FModule.get(), &TSyncModule::ModuleSaw);
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(FModule->Seen, (std::vector<TSyncModule::TSeen>{{0, 0.25f}, {1, 0.5f}}));
  EXPECT_EQ(FModule->DeclarationCalls, 0);
  EXPECT_EQ(FModule->Parameter(0), 1.25f);  // what the callback made of it is kept
}

TEST_F(TEditorSync, NoFormOrChunkModeReplaysNothing) {
  FModule->OnParameterChange = TParameterChangeEvent(FModule.get(), &TSyncModule::ModuleSaw);
  // With no form class the open request fails with 0, and a failed open must not replay values.
  FModule->SetEditorFormClass(nullptr);
  EXPECT_EQ(Open(), 0);
  EXPECT_TRUE(FModule->Seen.empty());

  FModule->SetEditorFormClass(&CreateEditorForm<TSyncForm>);
  // Adds the chunk flag to the existing ones; dropping the editor flag would make the open fail
  // and prove nothing about chunks.
  FModule->SetFlags(FModule->Flags() | EffFlagBit(effFlagsProgramChunks));
  ASSERT_EQ(Open(), 1);
  EXPECT_TRUE(FModule->Seen.empty());
}

}  // namespace
