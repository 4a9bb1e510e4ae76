// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "vst/Qor_VSTOfflineTask.h"

namespace {

// TVstOfflineTask wraps a fixed-layout record, and its setters adapt values before storing them
// there. Texts are cut to the width of their field and the rest is filled with zeros; several
// numeric setters replace impossible values by a neutral one. The wrapper either has a record of
// its own or works on one passed in by the host, which it leaves for the host to free.
TEST(OfflineTask, TextFieldsAreCutAndZeroFilled) {
  TVstOfflineTask Task;
  Task.SetProcessName(std::string(120, 'p'));
  EXPECT_EQ(Task.ProcessName(), std::string(96, 'p'));
  Task.SetProcessName("ten chars!");
  EXPECT_EQ(Task.ProcessName(), "ten chars!");
  // The earlier text filled the 96 characters, so zeros from index 10 on show that its remains
  // were wiped.
  for (std::size_t Index = 10; Index < 96; ++Index) ASSERT_EQ(Task.Record().ProcessName[Index], 0) << Index;
  Task.SetOutputText(std::string(600, 'o'));
  EXPECT_EQ(Task.OutputText().size(), 512u);
  Task.SetProgressText(std::string(101, 't'));
  EXPECT_EQ(Task.ProgressText().size(), 100u);
  EXPECT_EQ(Task.Record().Flags, 0u);  // the text never runs into the next field
}

TEST(OfflineTask, SettersClampUnknownValues) {
  TVstOfflineTask Task;
  Task.SetMaxFramesToWrite(-5);
  // Here -1 is the lowest value kept, so -5 is raised to it and -1 passes unchanged. Sample rates
  // have 0 as their floor.
  EXPECT_EQ(Task.MaxFramesToWrite(), -1.0);
  Task.SetNumFramesToProcess(-1);
  EXPECT_EQ(Task.NumFramesToProcess(), -1.0);
  Task.SetNumFramesInSourceFile(44100);
  EXPECT_EQ(Task.NumFramesInSourceFile(), 44100.0);
  Task.SetSourceSampleRate(-1);
  EXPECT_EQ(Task.SourceSampleRate(), 0.0);
  // NaN fails ordinary comparisons, so a simple "less than zero" test would let it through.
  Task.SetDestinationSampleRate(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(Task.DestinationSampleRate(), 0.0);
  Task.SetNumSourceChannels(-7);
  EXPECT_EQ(Task.NumSourceChannels(), -1);
  Task.SetSizeOutputBuffer(512);
  EXPECT_EQ(Task.SizeOutputBuffer(), 512);
  Task.SetReadCount(-9);  // not clamped
  EXPECT_EQ(Task.ReadCount(), -9);
  Task.SetDataIndex(3);
  EXPECT_EQ(Task.Record().Index, 3);
}

TEST(OfflineTask, WrapperAroundAHostRecordLeavesItIntact) {
  auto* HostRecord = new TVstOfflineTaskRecord();
  std::strcpy(HostRecord->ProcessName, "host");
  {
    TVstOfflineTask Task(HostRecord);
    TVstOfflineTask Other;
    // After this both wrappers refer to the same record, so progress set through one is read
    // through the other.
    Task.AssignTo(Other);
    Other.SetProgress(0.5);
    EXPECT_EQ(Task.Progress(), 0.5);
  }
  // Both wrappers are gone by now, and the record must still be readable and hold the progress
  // written through them.
  EXPECT_STREQ(HostRecord->ProcessName, "host");  // ASan reports a double free or use after free here
  EXPECT_EQ(HostRecord->Progress, 0.5);
  delete HostRecord;
}

}  // namespace
