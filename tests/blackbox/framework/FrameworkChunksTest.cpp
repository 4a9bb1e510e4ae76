// SPDX-License-Identifier: GPL-3.0-or-later
// Chunk mode: program and bank images, and parameters the module keeps itself.
#include <vector>

#include "tests/blackbox/framework/FrameworkFixture.h"

namespace {

using namespace QorHost;

// Sends program and bank images to a module in chunk mode and reads them back through effGetChunk
// and effSetChunk, with a fresh instance opened for each test. What the module returns is compared
// byte by byte. What it is given is judged by the returned byte count and by the reports that its
// store and load callbacks send to the recording host. Reports pile up in the host, so a test
// calls Host.Clear() before a step whose reports it wants to count alone.
class TChunksModule : public TFrameworkFixture {
 protected:
  void SetUp() override {
    Create(FrameworkTest::Chunks);
    Instance->Open();
  }

  // The module hands back a pointer through Data, and the bytes are copied before any further
  // call. A size of zero or less gives an empty vector and leaves Data unread.
  std::vector<uint8_t> Chunk(bool isPreset) {
    void* Data = nullptr;
    const intptr_t Size = Dispatch(effGetChunk, isPreset ? 1 : 0, 0, &Data);
    const auto* Bytes = static_cast<const uint8_t*>(Data);
    return Size > 0 ? std::vector<uint8_t>(Bytes, Bytes + Size) : std::vector<uint8_t>();
  }

  // Image is taken by value because Ptr is a plain void*, which a const buffer would not convert
  // to.
  intptr_t SetChunk(std::vector<uint8_t> Image, bool isPreset) {
    return Dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<intptr_t>(Image.size()), Image.data());
  }
};

// Each record is a four-byte length, lowest byte first, followed by that many bytes. Program 0
// gives 3 and A0 A1 A2, program 1 stores nothing and gives a length of 0, so the bank has 4 + 3 +
// 4 = 11 bytes.
const std::vector<uint8_t> kBank = {3, 0, 0, 0, 0xA0, 0xA1, 0xA2, 0, 0, 0, 0};

TEST_F(TChunksModule, BankImageHoldsOneLengthAndChunkPerProgram) {
  EXPECT_EQ(Chunk(false), kBank);
  const auto Stores = Reports(FrameworkTest::StoreChunk);
  ASSERT_EQ(Stores.size(), 2u);
  EXPECT_EQ(Stores[0].Index, 0);
  EXPECT_EQ(Stores[1].Index, 1);
  EXPECT_EQ(Stores[0].Number, 0.0f);  // not a preset

  Host.Clear();
  EXPECT_EQ(Chunk(true), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2}));
  ASSERT_EQ(Reports(FrameworkTest::StoreChunk).size(), 1u);
  EXPECT_EQ(Reports(FrameworkTest::StoreChunk)[0].Number, 1.0f);
  EXPECT_EQ(Dispatch(effGetChunk, 0, 0, nullptr), 0);
}

TEST_F(TChunksModule, SettingABankLoadsEveryProgramThenTheCurrentOneAgain) {
  EXPECT_EQ(SetChunk(kBank, false), 11);
  using FrameworkTest::kKindScale;
  // LoadChunk is kind 6, so the expected values are 6000, 6001 and 6000: program 0, program 1,
  // then the current program 0 once more.
  const std::vector<intptr_t> Expected = {FrameworkTest::LoadChunk * kKindScale + 0,
                                          FrameworkTest::LoadChunk * kKindScale + 1,
                                          FrameworkTest::LoadChunk * kKindScale + 0};
  EXPECT_EQ(ReportSequence(), Expected);
  const auto Loads = Reports(FrameworkTest::LoadChunk);
  EXPECT_EQ(Loads[0].Number, 3.0f);
  EXPECT_EQ(Loads[1].Number, 0.0f);

  Host.Clear();
  EXPECT_EQ(SetChunk({1, 2, 3, 4, 5}, true), 5);
  ASSERT_EQ(Reports(FrameworkTest::LoadPresetChunk).size(), 1u);
  EXPECT_EQ(Reports(FrameworkTest::LoadPresetChunk)[0].Number, 5.0f);
}

TEST_F(TChunksModule, DamagedBankImagesLoadNothing) {
  const std::vector<std::vector<uint8_t>> Damaged = {
      {},
      {3, 0, 0},                                 // shorter than one length
      {3, 0, 0, 0, 0xA0},                        // the chunk runs past the end
      {3, 0, 0, 0, 0xA0, 0xA1, 0xA2},            // the second record is missing
      {3, 0, 0, 0, 0xA0, 0xA1, 0xA2, 1, 0, 0},   // the second length is cut short
      {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},      // a negative length
      {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},      // a length far past the end
  };
  for (const auto& Image : Damaged) {
    Host.Clear();
    EXPECT_EQ(SetChunk(Image, false), 0) << Image.size();
    EXPECT_TRUE(Reports(FrameworkTest::LoadChunk).empty()) << Image.size();
  }
  EXPECT_EQ(Chunk(false), kBank);
  EXPECT_EQ(Dispatch(effSetChunk, 0, 4, nullptr), 0);
  // The pointer is valid here, so it is the length of -1 alone that must give 0.
  EXPECT_EQ(Dispatch(effSetChunk, 1, -1, const_cast<uint8_t*>(kBank.data())), 0);
}

TEST_F(TChunksModule, ExtraBytesAfterTheLastRecordAreIgnored) {
  std::vector<uint8_t> Image = kBank;
  Image.push_back(0x77);
  // The answer counts the whole image, 11 + 1 = 12, although the last byte belongs to no record.
  EXPECT_EQ(SetChunk(Image, false), 12);
  EXPECT_EQ(Reports(FrameworkTest::LoadChunk).size(), 3u);
}

TEST_F(TChunksModule, ParametersAreTheModulesOwn) {
  Instance->SetParameter(0, 0.3f);
  ASSERT_EQ(Reports(FrameworkTest::ParameterChanged).size(), 1u);
  EXPECT_FLOAT_EQ(Reports(FrameworkTest::ParameterChanged)[0].Number, 0.3f);
  EXPECT_FLOAT_EQ(Instance->Parameter(0), 0.3f);
  // The command changes the module's own field without going through SetParameter, so the new text
  // can appear only if the display asks the module for the value.
  Command(FrameworkTest::SetChunkParameter, 1.0f / 3.0f);
  EXPECT_EQ(Instance->ParameterDisplay(0), "0.333333343267441");  // 15 digits of the single
}

}  // namespace
