// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/Qor_Exception.h"
#include "vst/Qor_VSTPrograms.h"

namespace {

// The tests run the program list against an owner played by the fixture itself. List and programs
// learn the parameter count and the chunk mode through the owner interface, so a test changes
// their behaviour by changing a fixture member. ReportedCount keeps the number the list last
// announced.
class TProgramFixture : public ::testing::Test, public IVstProgramOwner {
 protected:
  TObject* VSTModule() override { return &FModule; }
  int32_t ParameterCount() override { return NumParams; }
  bool ChunkMode() override { return Chunks; }
  void ProgramCreated(int32_t Count) override { ReportedCount = Count; }

  TObject FModule;
  int32_t NumParams = 2;
  bool Chunks = false;
  int32_t ReportedCount = 0;
  // Declared last, so that the members behind the owner's methods exist before the list and
  // outlive it.
  TCustomVstPrograms Programs{*this};
};

TEST_F(TProgramFixture, NewProgramIsNamedInitAndHoldsOneZeroPerParameter) {
  auto& Program = Programs.Add();
  EXPECT_EQ(ReportedCount, 1);
  EXPECT_EQ(Program.DisplayName(), "Init");
  EXPECT_EQ(Program.ParameterCount(), 2);
  EXPECT_EQ(Program.Parameter(1), 0.0f);
  // 60 characters go in and the first 50 are kept.
  Program.SetDisplayName(std::string(60, 'n'));
  EXPECT_EQ(Program.DisplayName(), std::string(50, 'n'));
}

TEST_F(TProgramFixture, ValuesOutsideTheDeclarationsReadZeroAndAreNotStored) {
  auto& Program = Programs.Add();
  // With two parameters the valid indices are 0 and 1; the next two calls miss the range by one at
  // either end.
  Program.SetParameter(1, 0.5f);
  Program.SetParameter(2, 0.7f);
  Program.SetParameter(-1, 0.7f);
  EXPECT_EQ(Program.Parameter(1), 0.5f);
  EXPECT_EQ(Program.Parameter(2), 0.0f);
  EXPECT_EQ(Program.Parameter(-1), 0.0f);
  // In chunk mode even a valid index reads zero after a write.
  Chunks = true;
  Program.SetParameter(0, 0.9f);
  EXPECT_EQ(Program.Parameter(0), 0.0f);
}

TEST_F(TProgramFixture, SetParametersRejectsTooManyValuesAndWritesNothing) {
  auto& Program = Programs.Add();
  EXPECT_THROW(
      {
        try {
          Program.SetParameters({1.0f, 2.0f, 3.0f});
        } catch (const Exception& Error) {
          EXPECT_STREQ(Error.what(), "Parameter mismatch (3)");
          // Thrown again after the message check, so that EXPECT_THROW still sees the exception.
          throw;
        }
      },
      Exception);
  // The first value would have fitted, but the count is checked before anything is written.
  EXPECT_EQ(Program.Parameter(0), 0.0f);
  // Fewer values than parameters are accepted, and 4 is not clamped to 1.
  Program.SetParameters({4.0f});
  EXPECT_EQ(Program.Parameter(0), 4.0f);
  auto& Copy = Programs.Add();
  // The argument is the index of the source program in the list.
  Copy.CopyParameters(0);
  EXPECT_EQ(Copy.Parameter(0), 4.0f);
}

TEST_F(TProgramFixture, AssignCopiesValuesChunkAndNameLast) {
  auto& Source = Programs.Add();
  Source.SetParameters({1.0f, 2.0f});
  Source.SetDisplayName("Bright");
  const uint8_t Bytes[] = {1, 2, 3};
  Source.Chunk().Write(Bytes, sizeof(Bytes));
  auto& Target = Programs.Add();
  Target.Assign(Source);
  EXPECT_EQ(Target.Parameter(1), 2.0f);
  EXPECT_EQ(Target.DisplayName(), "Bright");
  EXPECT_EQ(Target.Chunk().Size(), 3u);
}

}  // namespace
