// SPDX-License-Identifier: GPL-3.0-or-later
#include "vst/Qor_VSTMidi.h"

#include <cstring>

namespace {

// Collects outgoing MIDI events in a preallocated list laid out for the VST interface. The typed
// senders build a status byte and pass through Queue to MidiOut, which fills a slot; MidiSendSysEx
// fills its slot directly. FEvents->numEvents is both the count and the index of the slot to
// write, so a sender fills the slot first and calls Advance last.
constexpr int32_t kEventHeaderSize = 2 * sizeof(int32_t);
constexpr int32_t kPitchBendCentre = 8192;
constexpr int32_t kSevenBits = 127;
constexpr int32_t kChannelMask = 0x0F;
constexpr uint8_t kNoteOff = 0x80, kNoteOn = 0x90, kPolyAftertouch = 0xA0, kControlChange = 0xB0,
                  kProgramChange = 0xC0, kChannelAftertouch = 0xD0, kPitchBend = 0xE0;

// Channels count from 0 and wrap at 16: a note-on for channel 2 gives 0x92, and channel 16 lands
// on 0 again.
uint8_t StatusByte(uint8_t Kind, int32_t Channel) { return static_cast<uint8_t>(Kind + (Channel & kChannelMask)); }

}  // namespace

// Slots and list are allocated here once, so queueing a short message later allocates nothing.
TMidiOutQueue::TMidiOutQueue()
    : FSlots(new TSlot[kMidiQueueCapacity]()), FSysExBuffers(kMidiQueueCapacity), FEvents(new TEventList()) {
  for (int32_t Index = 0; Index < kMidiQueueCapacity; ++Index) {
    FSlots[Index].Midi = TVstMidiEvent{};
    FSlots[Index].Midi.type = kVstMidiType;
    // The size excludes the type and byteSize fields themselves, which are the 8 header bytes.
    FSlots[Index].Midi.byteSize = sizeof(TVstMidiEvent) - kEventHeaderSize;
    // The list keeps these addresses for either kind of event, so MidiSendSysEx can reuse a slot
    // without touching the list.
    FEvents->events[Index] = reinterpret_cast<TVstEvent*>(&FSlots[Index]);
  }
}

// Writes the slot after the last counted one as a clean MIDI event, whatever it held before.
TVstMidiEvent& TMidiOutQueue::NextMidiSlot(int32_t Offset) {
  TVstMidiEvent& Event = FSlots[FEvents->numEvents].Midi;
  Event = TVstMidiEvent{};
  Event.type = kVstMidiType;
  Event.byteSize = sizeof(TVstMidiEvent) - kEventHeaderSize;
  Event.deltaFrames = Offset;
  return Event;
}

// The last slot is never counted: events beyond it in one block replace each other there.
void TMidiOutQueue::Advance() {
  // Stopping at capacity minus one keeps numEvents a valid slot index for the next write.
  if (FEvents->numEvents < kMidiQueueCapacity - 1) ++FEvents->numEvents;
}

void TMidiOutQueue::Queue(uint8_t Status, uint8_t Data1, uint8_t Data2, int32_t Offset) {
  MidiOut(Status, Data1, Data2, 0, Offset);
}

void TMidiOutQueue::MidiOut(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t Offset) {
  TVstMidiEvent& Event = NextMidiSlot(Offset);
  Event.midiData[0] = b1;
  Event.midiData[1] = b2;
  Event.midiData[2] = b3;
  Event.midiData[3] = b4;
  Advance();
}

// Note and Value are narrowed to a byte but not masked, so callers keep them within 0 to 127.
void TMidiOutQueue::MidiNoteOn(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset) {
  Queue(StatusByte(kNoteOn, Channel), static_cast<uint8_t>(Note), static_cast<uint8_t>(Value), Offset);
}

void TMidiOutQueue::MidiNoteOff(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset) {
  Queue(StatusByte(kNoteOff, Channel), static_cast<uint8_t>(Note), static_cast<uint8_t>(Value), Offset);
}

void TMidiOutQueue::MidiPolyAftertouch(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset) {
  Queue(StatusByte(kPolyAftertouch, Channel), static_cast<uint8_t>(Note), static_cast<uint8_t>(Value), Offset);
}

void TMidiOutQueue::MidiCC(int32_t Channel, int32_t Number, int32_t Value, int32_t Offset) {
  Queue(StatusByte(kControlChange, Channel), static_cast<uint8_t>(Number), static_cast<uint8_t>(Value), Offset);
}

void TMidiOutQueue::MidiProgramChange(int32_t Channel, int32_t Value, int32_t Offset) {
  Queue(StatusByte(kProgramChange, Channel), static_cast<uint8_t>(Value), 0, Offset);
}

void TMidiOutQueue::MidiChannelAftertouch(int32_t Channel, int32_t Value, int32_t Offset) {
  Queue(StatusByte(kChannelAftertouch, Channel), static_cast<uint8_t>(Value), 0, Offset);
}

// Value is signed around the centre, from -8192 to 8191, and goes out as two 7-bit halves, low
// half first. For 1000, Bend is 9192, which gives 104 and 71; for 0 the bytes are 0 and 64.
void TMidiOutQueue::MidiPitchBend(int32_t Channel, int32_t Value, int32_t Offset) {
  const int32_t Bend = Value + kPitchBendCentre;
  Queue(StatusByte(kPitchBend, Channel), static_cast<uint8_t>(Bend & kSevenBits),
        static_cast<uint8_t>((Bend >> 7) & kSevenBits), Offset);
}

// Takes the two data bytes ready-made, low half in x1 and high half in x2.
void TMidiOutQueue::MidiPitchBend2(int32_t Channel, int32_t x1, int32_t x2, int32_t Offset) {
  Queue(StatusByte(kPitchBend, Channel), static_cast<uint8_t>(x1), static_cast<uint8_t>(x2), Offset);
}

// The data is copied into the slot's own buffer, so the caller may release it on return. With Size
// 0 nothing is read from Data.
void TMidiOutQueue::MidiSendSysEx(const uint8_t* Data, std::size_t Size, int32_t Offset) {
  const int32_t Slot = FEvents->numEvents;
  std::vector<char>& Buffer = FSysExBuffers[static_cast<std::size_t>(Slot)];
  Buffer.resize(Size);
  if (Size > 0) std::memcpy(Buffer.data(), Data, Size);
  TVstMidiSysexEvent& Event = FSlots[Slot].SysEx;
  Event = TVstMidiSysexEvent{};
  Event.type = kVstSysExType;
  Event.byteSize = sizeof(TVstMidiSysexEvent) - kEventHeaderSize;
  Event.deltaFrames = Offset;
  Event.dumpBytes = static_cast<int32_t>(Size);
  // Taken after the resize, which may move the storage. It holds until the same slot's buffer is
  // resized again.
  Event.sysexDump = Buffer.data();
  Advance();
}
