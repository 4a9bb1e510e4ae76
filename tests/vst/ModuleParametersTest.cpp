// SPDX-License-Identifier: GPL-3.0-or-later
// Parameter values held by a module, with and without programs, in either
// order of declaring them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "vst/Qor_VSTModuleWithDsp.h"

namespace {

// A plain TDspVSTModule is given parameters and programs in varying order, and its stored values
// are read back through the module, its programs and the effect record. With programs present,
// setting a parameter writes to the current program; without them the module holds the values
// itself. Values pass through change callbacks and, for typed text, through the parameter's range.
// Errors are compared by their exact message.
struct TModuleDeleter {
  void operator()(TDspVSTModule* Module) const { FreeComponent(Module); }
};

class TModuleFixture : public ::testing::Test {
 public:
  // Changes the value through the reference, so what is stored differs from what was set.
  void Double(TObject*, int32_t, float& Value) { Value *= 2.0f; }

 protected:
  std::unique_ptr<TDspVSTModule, TModuleDeleter> Module{CreateComponent<TDspVSTModule>()};
};

// A missing error and a wrong message both fail the test. An exception of another type is not
// caught here and ends the test through the framework.
void ExpectError(const std::function<void()>& Action, const char* Message) {
  try {
    Action();
    ADD_FAILURE() << "no error, expected " << Message;
  } catch (const Exception& Error) {
    EXPECT_STREQ(Error.what(), Message);
  }
}

// The first program added becomes current without being selected. Adding or deleting a parameter
// resizes the existing programs and updates the counts the host reads from the effect record.
TEST_F(TModuleFixture, ProgramsCreatedBeforeTheParametersGrowWithThem) {
  Module->Programs().Add();
  Module->Programs().Add();
  EXPECT_EQ(Module->CurrentProgram(), 0);
  Module->ParameterProperties().Add().SetMax(10.0f);
  Module->ParameterProperties().Add();
  EXPECT_EQ(Module->GetEffect()->numParams, 2);
  EXPECT_EQ(Module->GetEffect()->numPrograms, 2);
  EXPECT_EQ(Module->Programs()[1].ParameterCount(), 2);
  Module->SetParameter(1, 0.5f);
  EXPECT_EQ(Module->Programs()[0].Parameter(1), 0.5f);
  Module->ParameterProperties().Delete(1);
  EXPECT_EQ(Module->GetEffect()->numParams, 1);
  EXPECT_EQ(Module->Programs()[0].ParameterCount(), 1);
}

TEST_F(TModuleFixture, WithoutProgramsTheModuleKeepsTheValuesAndCallbacksMayChangeThem) {
  auto& Parameter = Module->ParameterProperties().Add();
  // The cast is needed because the test body belongs to a class derived from the fixture, while
  // the method pointer is of the fixture's type.
  Parameter.OnParameterChange = TParameterChangeEvent(static_cast<TModuleFixture*>(this), &TModuleFixture::Double);
  Module->SetParameter(0, 0.25f);
  EXPECT_EQ(Module->Parameter(0), 0.5f);
  EXPECT_FLOAT_EQ(Module->HostCallGetParameter(0), 0.5f);
  // The host's path runs the same callback: 0.1 is doubled to 0.2. With the default range of 0 to
  // 1, host values and real values coincide.
  Module->HostCallSetParameter(0, 0.1f);
  EXPECT_FLOAT_EQ(Module->Parameter(0), 0.2f);
}

TEST_F(TModuleFixture, BadIndexesAndTooManyValuesAreErrors) {
  Module->ParameterProperties().Add();
  Module->Programs().Add();
  ExpectError([&] { Module->SetParameter(5, 1.0f); }, "Index out of bounds (5)");
  ExpectError([&] { Module->StringToParameter(-1, "1"); }, "Index out of bounds (-1)");
  ExpectError([&] { Module->SetProgramParameters(0, {1.0f, 2.0f, 3.0f}); }, "Parameter mismatch (3)");
  // A list that is too long is refused as a whole; not even its first value is stored.
  EXPECT_EQ(Module->Programs()[0].Parameter(0), 0.0f);
  Module->SetProgramParameters(0, {0.7f});
  EXPECT_EQ(Module->Parameter(0), 0.7f);
  Module->SetParameterAutomated(3, 1.0f);  // ignored
}

// What the host reads back must describe what is stored and used.
TEST_F(TModuleFixture, TypedValuesAreHeldToTheRange) {
  auto& Parameter = Module->ParameterProperties().Add();
  Parameter.SetMin(-10.0f);
  Parameter.SetMax(10.0f);
  Parameter.SetUseDefaultString2ParameterHandler(true);
  // The k suffix counts as a thousand: "-1k" is read as -1000 and held at -10, where a plain -1
  // would have been inside the range.
  const struct {
    const char* Text;
    float Stored;
  } Cases[] = {{"25", 10.0f}, {"-1k", -10.0f}, {"-2.5", -2.5f}, {"10", 10.0f}};
  for (const auto& Case : Cases) {
    EXPECT_TRUE(Module->StringToParameter(0, Case.Text));
    EXPECT_EQ(Module->Parameter(0), Case.Stored) << Case.Text;
  }
}

TEST_F(TModuleFixture, CurrentProgramNameFollowsTheSelection) {
  EXPECT_EQ(Module->CurrentProgramName(), "");
  // Without a program there is nothing to rename, and the call must pass without an error.
  Module->SetCurrentProgramName("nothing to rename");
  Module->Programs().Add().SetDisplayName("Warm");
  Module->Programs().Add();
  EXPECT_EQ(Module->CurrentProgramName(), "Warm");
  Module->SetCurrentProgram(1);
  Module->SetCurrentProgramName("Bright");
  // The name went to the selected second program, not to the first.
  EXPECT_EQ(Module->Programs()[1].DisplayName(), "Bright");
}

}  // namespace
