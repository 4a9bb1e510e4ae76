// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 UI as a host embeds it, on the editor tests' X11 rig: inside the
// host's window, the VST editor's picture at the angle the phase port
// tells, the user's drag written to the phase port, nothing without a
// parent window. It runs in every build, sanitizers included, where jalv
// cannot.
#include <gtest/gtest.h>

#include <lv2/ui/ui.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Qor_DynamicLibrary.h"
#include "tests/blackbox/lv2/Lv2TestHost.h"
#include "tests/support/PluginEditorFixture.h"

namespace {

// The port protocol of plain float values.
constexpr uint32_t kFloatProtocol = 0;

struct TWrite {
  uint32_t Port;
  float Value;
};

class Lv2Editor : public TPluginEditorFixture {
 protected:
  void SetUp() override {
    TPluginEditorFixture::SetUp();
    if (IsSkipped()) return;
    FBinary = std::make_unique<TDynamicLibrary>(QOR_LV2_STEREO_BINARY);
    const auto Entry = reinterpret_cast<LV2UI_DescriptorFunction>(FBinary->Symbol("lv2ui_descriptor"));
    ASSERT_NE(Entry, nullptr);
    FDescriptor = Entry(0);
    ASSERT_NE(FDescriptor, nullptr);
    FPhasePort = FWorld.PortIndex(kStereoUri, "phase");
  }

  void TearDown() override {
    if (FUi) FDescriptor->cleanup(FUi);
    TPluginEditorFixture::TearDown();
  }

  // The UI in the host's window, with the features a host like jalv passes.
  LV2UI_Handle Instantiate(bool WithParent = true) {
    LV2_Feature Parent{LV2_UI__parent, reinterpret_cast<void*>(FHost->ParentHandle())};
    LV2_Feature Idle{LV2_UI__idleInterface, nullptr};
    LV2_Feature Resize{LV2_UI__resize, &FResize};
    const LV2_Feature* WithAll[] = {&Parent, &Idle, &Resize, nullptr};
    const LV2_Feature* NoParent[] = {&Idle, &Resize, nullptr};
    LV2UI_Widget Widget = nullptr;
    FUi = FDescriptor->instantiate(FDescriptor, kStereoUri, kLv2Bundle, &RecordWrite, this, &Widget,
                                   WithParent ? WithAll : NoParent);
    FWidget = reinterpret_cast<TWindowId>(Widget);
    return FUi;
  }

  void PortEvent(uint32_t Port, float Value, uint32_t Size = sizeof(float), uint32_t Format = kFloatProtocol) {
    FDescriptor->port_event(FUi, Port, Size, Format, &Value);
  }

  // The host's idle timer, a while.
  void IdleUi() {
    const auto* Interface = static_cast<const LV2UI_Idle_Interface*>(FDescriptor->extension_data(LV2_UI__idleInterface));
    constexpr int Rounds = 20;
    for (int Round = 0; Round < Rounds; ++Round) {
      FHost->Sync();
      EXPECT_EQ(Interface->idle(FUi), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  TWindowImage UiImage() { return FHost->ReadImage(FWidget, EditorWidth, EditorHeight); }

  // The VST editor's picture at Degrees, opened and closed in the same host window.
  TWindowImage VstEditorImage(float Degrees) {
    OpenEditor();
    SetPhase(Degrees);
    EXPECT_TRUE(IdleUntil([&] { return NeedleAt(EditorImage(), Degrees); }));
    TWindowImage Image = EditorImage();
    CloseEditor();
    IdleAWhile();
    return Image;
  }

  static void RecordWrite(LV2UI_Controller Controller, uint32_t Port, uint32_t Size, uint32_t Format,
                          const void* Buffer) {
    auto& Self = *static_cast<Lv2Editor*>(const_cast<void*>(Controller));
    ASSERT_EQ(Size, sizeof(float));
    ASSERT_EQ(Format, kFloatProtocol);
    Self.FWrites.push_back({Port, *static_cast<const float*>(Buffer)});
  }

  static int RecordResize(LV2UI_Feature_Handle Handle, int Width, int Height) {
    static_cast<Lv2Editor*>(Handle)->FSizes.emplace_back(Width, Height);
    return 0;
  }

  TLv2World FWorld;
  std::unique_ptr<TDynamicLibrary> FBinary;
  const LV2UI_Descriptor* FDescriptor = nullptr;
  LV2UI_Resize FResize{this, &RecordResize};
  LV2UI_Handle FUi = nullptr;
  TWindowId FWidget = 0;
  uint32_t FPhasePort = 0;
  std::vector<TWrite> FWrites;
  std::vector<std::pair<int, int>> FSizes;
};

TEST_F(Lv2Editor, ShowsTheVstEditorsPictureAtTheAngleThePortTells) {
  constexpr float kDegrees = 270.0f;
  const TWindowImage Expected = VstEditorImage(kDegrees);
  ASSERT_NE(Instantiate(), nullptr);
  EXPECT_EQ(FHost->ChildrenOfHostWindow(), std::vector<TWindowId>{FWidget});
  EXPECT_EQ(FSizes, (std::vector<std::pair<int, int>>{{EditorWidth, EditorHeight}}));
  PortEvent(FPhasePort, kDegrees);
  IdleUi();
  EXPECT_EQ(UiImage().Pixels, Expected.Pixels);
  EXPECT_TRUE(FWrites.empty());
}

TEST_F(Lv2Editor, WritesTheUsersDragToThePhasePort) {
  ASSERT_NE(Instantiate(), nullptr);
  PortEvent(FPhasePort, 90.0f);
  IdleUi();
  MovePointer(150, 150);
  IdleUi();
  FHost->PressButton(LeftButton, true);
  IdleUi();
  MovePointer(150, 100);
  IdleUi();
  FHost->PressButton(LeftButton, false);
  IdleUi();
  // 50 pixels up at 0.8 degree each.
  ASSERT_FALSE(FWrites.empty());
  EXPECT_EQ(FWrites.back().Port, FPhasePort);
  EXPECT_FLOAT_EQ(FWrites.back().Value, 130.0f);
  EXPECT_TRUE(NeedleAt(UiImage(), 130.0f));
}

// Values in another protocol or size, and ports that are no parameter's, leave the dial where it was.
TEST_F(Lv2Editor, IgnoresPortEventsItCannotRead) {
  ASSERT_NE(Instantiate(), nullptr);
  IdleUi();
  const uint32_t Latency = FPhasePort - 1;
  PortEvent(FPhasePort, 200.0f, sizeof(double));
  PortEvent(FPhasePort, 200.0f, sizeof(float), kFloatProtocol + 1);
  PortEvent(Latency, 200.0f);
  PortEvent(0, 200.0f);
  IdleUi();
  EXPECT_TRUE(NeedleAt(UiImage(), 45.0f));
  EXPECT_TRUE(FWrites.empty());
}

TEST_F(Lv2Editor, NeedsTheHostsParentWindow) {
  EXPECT_EQ(Instantiate(false), nullptr);
  EXPECT_TRUE(FHost->ChildrenOfHostWindow().empty());
}

}  // namespace
