// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "vst/Qor_VSTMidi.h"

namespace {

// Each queue operation is run on a fresh TMidiOutQueue and the stored event is read back through
// Events(), the block a host would receive. The slots are typed as general events, so the tests
// cast them to the MIDI or SysEx layout, which is valid just for the matching type field. Clear
// resets the count for the next block, and slots are then filled again from the first.
std::array<uint8_t, 3> BytesOf(TMidiOutQueue& Queue, int32_t Slot) {
  const auto* Event = reinterpret_cast<const TVstMidiEvent*>(Queue.Events()->events[Slot]);
  return {Event->midiData[0], Event->midiData[1], Event->midiData[2]};
}

struct TMidiCase {
  const char* Name;
  std::function<void(TMidiOutQueue&)> Queue;
  std::array<uint8_t, 3> Expected;
};

TEST(MidiOutQueue, OperationsQueueTheirStatusAndDataBytes) {
  // The status byte is the operation's high nibble plus the channel, so note on for channel 2 is
  // 0x92. Two-byte messages leave the third byte 0. A bend is shifted by 8192 and split into 7-bit
  // halves, low half first: 0 becomes 8192 = 64 * 128 + 0, giving 0, 64, and -1 becomes 8191 = 63
  // * 128 + 127, giving 127, 63. The raw variant takes the two halves as they are.
  const TMidiCase Cases[] = {
      {"note on", [](TMidiOutQueue& Q) { Q.MidiNoteOn(2, 60, 100, 0); }, {0x92, 60, 100}},
      {"note off", [](TMidiOutQueue& Q) { Q.MidiNoteOff(15, 61, 0, 0); }, {0x8F, 61, 0}},
      {"poly aftertouch", [](TMidiOutQueue& Q) { Q.MidiPolyAftertouch(1, 62, 5, 0); }, {0xA1, 62, 5}},
      {"control change", [](TMidiOutQueue& Q) { Q.MidiCC(3, 7, 127, 0); }, {0xB3, 7, 127}},
      {"program change", [](TMidiOutQueue& Q) { Q.MidiProgramChange(4, 9, 0); }, {0xC4, 9, 0}},
      {"channel aftertouch", [](TMidiOutQueue& Q) { Q.MidiChannelAftertouch(5, 33, 0); }, {0xD5, 33, 0}},
      {"bend centre", [](TMidiOutQueue& Q) { Q.MidiPitchBend(0, 0, 0); }, {0xE0, 0, 64}},
      {"bend -1", [](TMidiOutQueue& Q) { Q.MidiPitchBend(0, -1, 0); }, {0xE0, 127, 63}},
      {"bend top", [](TMidiOutQueue& Q) { Q.MidiPitchBend(0, 8191, 0); }, {0xE0, 127, 127}},
      {"bend bottom", [](TMidiOutQueue& Q) { Q.MidiPitchBend(0, -8192, 0); }, {0xE0, 0, 0}},
      {"bend raw", [](TMidiOutQueue& Q) { Q.MidiPitchBend2(6, 11, 22, 0); }, {0xE6, 11, 22}},
  };
  for (const auto& Case : Cases) {
    TMidiOutQueue Queue;
    Case.Queue(Queue);
    // Must stop the test on failure, since slot 0 holds no event of this case if nothing was
    // queued.
    ASSERT_EQ(Queue.Count(), 1) << Case.Name;
    EXPECT_EQ(BytesOf(Queue, 0), Case.Expected) << Case.Name;
  }
}

TEST(MidiOutQueue, EventsAreWellFormedMidiRecordsWithTheirOffset) {
  TMidiOutQueue Queue;
  Queue.MidiOut(0x90, 1, 2, 3, 17);
  const auto* Event = reinterpret_cast<const TVstMidiEvent*>(Queue.Events()->events[0]);
  EXPECT_EQ(Event->type, kVstMidiType);
  // The size leaves out the type and byteSize fields themselves: 32 bytes less 8.
  EXPECT_EQ(Event->byteSize, 24);
  EXPECT_EQ(Event->deltaFrames, 17);
  EXPECT_EQ(Event->midiData[3], 3);
}

TEST(MidiOutQueue, CountsAtMost1023EventsPerBlock) {
  TMidiOutQueue Queue;
  // The remainder keeps the note within 7 bits, while the unreduced number serves as offset and
  // identifies the event. Of 1030 events the last 7 are dropped, so slot n still holds offset n.
  for (int Note = 0; Note < 1030; ++Note) Queue.MidiNoteOn(0, Note % 128, 1, Note);
  EXPECT_EQ(Queue.Count(), 1023);
  for (int Slot = 0; Slot < 1023; ++Slot) EXPECT_EQ(Queue.Events()->events[Slot]->deltaFrames, Slot);
  Queue.Clear();
  EXPECT_EQ(Queue.Count(), 0);
}

TEST(MidiOutQueue, SysExSlotBecomesAMidiEventAgainWhenReused) {
  TMidiOutQueue Queue;
  const uint8_t Dump[] = {0xF0, 0x7D, 0x01, 0xF7};
  Queue.MidiSendSysEx(Dump, sizeof(Dump), 5);
  const auto* SysEx = reinterpret_cast<const TVstMidiSysexEvent*>(Queue.Events()->events[0]);
  ASSERT_EQ(SysEx->type, kVstSysExType);
  EXPECT_EQ(SysEx->dumpBytes, 4);
  EXPECT_EQ(SysEx->deltaFrames, 5);
  EXPECT_EQ(std::memcmp(SysEx->sysexDump, Dump, sizeof(Dump)), 0);

  // Clearing makes the next event land in the slot that held the SysEx record. The dump length
  // lies where a MIDI event has its note length, so a leftover 4 would show up there.
  Queue.Clear();
  Queue.MidiNoteOn(0, 60, 100, 0);
  const auto* Midi = reinterpret_cast<const TVstMidiEvent*>(Queue.Events()->events[0]);
  EXPECT_EQ(Midi->type, kVstMidiType);
  EXPECT_EQ(Midi->byteSize, 24);
  EXPECT_EQ(Midi->noteLength, 0);
  EXPECT_EQ(Midi->noteOffset, 0);
  EXPECT_EQ(BytesOf(Queue, 0), (std::array<uint8_t, 3>{0x90, 60, 100}));
}

}  // namespace
