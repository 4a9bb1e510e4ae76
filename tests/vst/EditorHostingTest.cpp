// SPDX-License-Identifier: GPL-3.0-or-later
// The framework's editor requests on a module of the test's own, for the
// callbacks and settings the phase rotator does not use.
#include "tests/support/FormFixture.h"
#include "vst/Qor_VSTCustomModule.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A probe module and form record what editor requests from a host do to them. The fixture sends
// opcodes through the module's Dispatcher, with the parent window taken from the form fixture's
// host; the module's callbacks are attached test by test. The form stores key events in the order
// they arrive, and the tests compare that list and the dispatcher's answers. An editor must be
// opened before Form() is used, since it dereferences the module's current form.
constexpr int FormWidth = 302;
// Higher than the 100 of the size callback, while FormWidth is below its 400, so in the size test
// the two maxima come from different sources.
constexpr int FormHeight = 256;

class TProbeForm : public TForm {
 public:
  explicit TProbeForm(TObject* Owner) : TForm(Owner) {
    SetClientWidth(FormWidth);
    SetClientHeight(FormHeight);
    OnKeyDown = {this, &TProbeForm::KeyWentDown};
    OnKeyPress = {this, &TProbeForm::CharacterTyped};
    OnKeyUp = {this, &TProbeForm::KeyWentUp};
  }

  struct TKey {
    // 'd' for key down, 'c' for a typed character, 'u' for key up.
    char Kind;
    std::uint16_t Code;
    TShiftState Shift;
    friend bool operator==(const TKey&, const TKey&) = default;
  };
  std::vector<TKey> Keys;

 private:
  void KeyWentDown(TObject*, std::uint16_t Key, TShiftState Shift) { Keys.push_back({'d', Key, Shift}); }
  // The cast goes through an unsigned byte because char may be signed: 0xE9 would otherwise widen
  // to 0xFFE9. This event carries no shift state, so 0 is stored.
  void CharacterTyped(TObject*, char Key) { Keys.push_back({'c', static_cast<std::uint8_t>(Key), 0}); }
  void KeyWentUp(TObject*, std::uint16_t Key, TShiftState Shift) { Keys.push_back({'u', Key, Shift}); }
};

class TProbeModule : public TCustomVSTModule {
 public:
  TProbeModule() {
    SetFlags(EffFlagBit(effFlagsHasEditor));
    SetEditorFormClass(&CreateEditorForm<TProbeForm>);
  }

  void CountIdle(TObject*) { ++IdleCalls; }
  // Clearing the flag keeps the form alive after a close request.
  void KeepForm(TObject*, bool& DestroyForm) { DestroyForm = false; }
  void WideAndLow(TObject*, int16_t& Width, int16_t& Height) {
    Width = 400;
    Height = 100;
  }
  // Returning true claims the key, which the dispatcher reports to the host as 1 instead of -1.
  bool TakeLeftArrow(TObject*, uint16_t Key) { return Key == LeftArrowKey; }
  void NoteKey(TObject*, TVstKeyCode& Key) { NotedKeys.push_back(Key.Character); }

  static constexpr uint16_t LeftArrowKey = 37;
  int IdleCalls = 0;
  std::vector<int32_t> NotedKeys;
};

struct TModuleDeleter {
  void operator()(TProbeModule* Module) const { FreeComponent(Module); }
};

class TEditorRequests : public TFormFixture {
 protected:
  void SetUp() override {
    TFormFixture::SetUp();
    FModule.reset(CreateComponent<TProbeModule>());
  }
  void TearDown() override {
    // The module goes before the base fixture is torn down, so its forms are released while the
    // host window they sit in is still there.
    FModule.reset();
    TFormFixture::TearDown();
  }

  intptr_t Dispatch(int32_t Opcode, int32_t Index = 0, intptr_t Value = 0, void* Ptr = nullptr, float Opt = 0) {
    return FModule->Dispatcher(Opcode, Index, Value, Ptr, Opt);
  }
  intptr_t Open() { return Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(FHost->ParentHandle())); }
  TProbeForm& Form() { return static_cast<TProbeForm&>(*FModule->EditorForm()); }
  // Hands back the rectangle and the answer separately, because a rectangle can be filled in while
  // the answer is still 0. A pointer left null gives -1 in each field, which no expected size
  // matches.
  ERect Rect(intptr_t& Answer) {
    ERect* rect = nullptr;
    Answer = Dispatch(effEditGetRect, 0, 0, &rect);
    return rect ? *rect : ERect{-1, -1, -1, -1};
  }

  std::unique_ptr<TProbeModule, TModuleDeleter> FModule;
};

// Before opening, the callback alone gives 400 by 100 and the answer is 0. With the form open the
// width is max(400, 302) = 400 and the height max(100, 256) = 256.
TEST_F(TEditorRequests, SizeCallbackAndFormSizeGiveTheLargerOfEach) {
  FModule->OnEditGetSize = {FModule.get(), &TProbeModule::WideAndLow};
  intptr_t answer = -1;
  ERect rect = Rect(answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(rect.Right, 400);
  EXPECT_EQ(rect.Bottom, 100);
  ASSERT_EQ(Open(), 1);
  rect = Rect(answer);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(rect.Right, 400);
  EXPECT_EQ(rect.Bottom, FormHeight);
}

TEST_F(TEditorRequests, ModuleWithoutTheEditorFlagOpensNothing) {
  FModule->SetFlags(0);
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(FModule->EditorForm(), nullptr);
  EXPECT_TRUE(FHost->ChildrenOfHostWindow().empty());
}

TEST_F(TEditorRequests, FormKeptByTheCloseCallbackGoesWithTheModule) {
  FModule->OnEditClose = {FModule.get(), &TProbeModule::KeepForm};
  ASSERT_EQ(Open(), 1);
  // A close request answers 0 here, so the kept form has to be checked through EditorForm and the
  // host's child windows.
  EXPECT_EQ(Dispatch(effEditClose), 0);
  EXPECT_NE(FModule->EditorForm(), nullptr);
  EXPECT_EQ(FHost->ChildrenOfHostWindow().size(), 1u);
  FModule.reset();
  EXPECT_TRUE(FHost->ChildrenOfHostWindow().empty());
}

// A second open without a close makes a new current form and leaves the first one as a child
// window. Both belong to the module and disappear with it.
TEST_F(TEditorRequests, FormOfAnEarlierOpenStaysUntilTheModuleGoes) {
  ASSERT_EQ(Open(), 1);
  const TForm* first = FModule->EditorForm();
  ASSERT_EQ(Open(), 1);
  EXPECT_NE(FModule->EditorForm(), first);
  EXPECT_EQ(FHost->ChildrenOfHostWindow().size(), 2u);
  FModule.reset();
  EXPECT_TRUE(FHost->ChildrenOfHostWindow().empty());
}

TEST_F(TEditorRequests, IdleCallbackRunsOnceAfterAnUpdate) {
  FModule->OnEditIdle = {FModule.get(), &TProbeModule::CountIdle};
  Dispatch(effEditIdle);
  FModule->EditorPostUpdate();
  Dispatch(effEditIdle);
  // Neither an idle request nor a posted update reaches the callback while there is no form.
  EXPECT_EQ(FModule->IdleCalls, 0) << "no form, no idle callback";
  ASSERT_EQ(Open(), 1);
  Dispatch(effEditIdle);
  Dispatch(effEditIdle);
  // Two idle requests after opening give one call, so the callback does not follow the requests
  // one to one.
  EXPECT_EQ(FModule->IdleCalls, 1);
}

struct TKeyCase {
  int32_t Character;
  intptr_t VirtualKey;
  // A float because the modifier bits travel in the dispatcher's Opt argument.
  float Modifiers;
  std::vector<TProbeForm::TKey> FormSees;
  intptr_t Answer;
};

TEST_F(TEditorRequests, KeysReachTheFormTranslated) {
  // -1 means the key was not used. Once keys are required but no form is open, the answer becomes
  // 0.
  EXPECT_EQ(Dispatch(effEditKeyDown, 'a'), -1) << "keys are off unless the module asks for them";
  FModule->SetKeysRequired(true);
  EXPECT_EQ(Dispatch(effEditKeyDown, 'a'), 0) << "no form to take them";
  FModule->OnCheckKey = {FModule.get(), &TProbeModule::TakeLeftArrow};
  FModule->OnEditorKeyDown = {FModule.get(), &TProbeModule::NoteKey};
  ASSERT_EQ(Open(), 1);
  // A character gives a key down and then a typed character; a case with character 0 gives just
  // the key down. Modifier 1 is shift and also turns 'a' into 'A', 2 is alt and 8 is ctrl. Virtual
  // key 11 becomes 37, the one key the check callback claims, hence the answer 1. 0x100 + 40 is
  // reduced to 40 and becomes 112, while 58 has no translation and arrives as 0.
  const TKeyCase cases[] = {
      {'a', 0, 0.0f, {{'d', 'a', 0}, {'c', 'a', 0}}, -1},
      {'a', 0, 1.0f, {{'d', 'A', ssShift}, {'c', 'A', 0}}, -1},
      {0, 11, 0.0f, {{'d', TProbeModule::LeftArrowKey, 0}}, 1},
      // Only the low byte of the virtual key counts; the modifier arrives as a float.
      {0, 0x100 + 40, 8.0f, {{'d', 112, ssCtrl}}, -1},
      {0, 58, 2.0f, {{'d', 0, ssAlt}}, -1},
      // Modifiers that are no number at all, or far too large, still give a key.
      {'b', 0, std::nanf(""), {{'d', 'b', 0}, {'c', 'b', 0}}, -1},
      {'b', 0, 1e20f, {{'d', 'b', 0}, {'c', 'b', 0}}, -1},
  };
  for (const TKeyCase& key : cases) {
    SCOPED_TRACE(testing::Message() << key.Character << " " << key.VirtualKey << " " << key.Modifiers);
    // The same form serves the whole table, so events of the previous case must go first.
    Form().Keys.clear();
    EXPECT_EQ(Dispatch(effEditKeyDown, key.Character, key.VirtualKey, nullptr, key.Modifiers), key.Answer);
    EXPECT_EQ(Form().Keys, key.FormSees);
  }
  // The callback was attached after the two early requests, so the count equals the number of
  // cases. It includes the claimed left arrow: claiming a key does not hide it from this callback.
  EXPECT_EQ(FModule->NotedKeys.size(), std::size(cases));
  Form().Keys.clear();
  // The left arrow is claimed on release as well, and the form still sees the event.
  EXPECT_EQ(Dispatch(effEditKeyUp, 0, 11, nullptr, 0.0f), 1);
  EXPECT_EQ(Form().Keys, (std::vector<TProbeForm::TKey>{{'u', TProbeModule::LeftArrowKey, 0}}));
}

}  // namespace
