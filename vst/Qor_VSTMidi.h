// SPDX-License-Identifier: GPL-3.0-or-later
// VST 2.4 event records and the queue of MIDI events a module sends to the
// host after each processing block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kVstMidiType = 1;
constexpr int32_t kVstSysExType = 6;

struct TVstEvent {
  int32_t type;
  int32_t byteSize;  // size of the record after these two fields
  int32_t deltaFrames;
  int32_t flags;
  uint8_t data[16];
};

struct TVstMidiEvent {
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t noteLength;
  int32_t noteOffset;
  uint8_t midiData[4];
  int8_t detune;
  uint8_t noteOffVelocity;
  uint8_t reserved1;
  uint8_t reserved2;
};

struct TVstMidiSysexEvent {
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t dumpBytes;
  intptr_t resvd1;
  char* sysexDump;
  intptr_t resvd2;
};

// The host's event list: a count, a reserved word, then the event pointers.
struct TVstEvents {
  int32_t numEvents;
  intptr_t reserved;
  TVstEvent* events[2];
};

static_assert(sizeof(TVstEvent) == 32 && sizeof(TVstMidiEvent) == 32);
static_assert(offsetof(TVstMidiEvent, midiData) == 24 && offsetof(TVstMidiEvent, detune) == 28);
#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(TVstMidiSysexEvent) == 32 && offsetof(TVstMidiSysexEvent, sysexDump) == 24);
static_assert(offsetof(TVstEvents, events) == 8);
#else
static_assert(sizeof(TVstMidiSysexEvent) == 48 && offsetof(TVstMidiSysexEvent, sysexDump) == 32);
static_assert(offsetof(TVstEvents, events) == 16);
#endif

// Up to kMidiQueueCapacity - 1 outgoing events per block. Each slot is its own
// record; a slot that carried system-exclusive data keeps its buffer for reuse,
// so queuing allocates only when a dump is longer than any before in that slot.
class TMidiOutQueue {
 public:
  static constexpr int32_t kMidiQueueCapacity = 1024;

  TMidiOutQueue();
  TMidiOutQueue(const TMidiOutQueue&) = delete;
  TMidiOutQueue& operator=(const TMidiOutQueue&) = delete;

  void MidiOut(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, int32_t Offset);
  void MidiNoteOn(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset);
  void MidiNoteOff(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset);
  void MidiPolyAftertouch(int32_t Channel, int32_t Note, int32_t Value, int32_t Offset);
  void MidiCC(int32_t Channel, int32_t Number, int32_t Value, int32_t Offset);
  void MidiProgramChange(int32_t Channel, int32_t Value, int32_t Offset);
  void MidiChannelAftertouch(int32_t Channel, int32_t Value, int32_t Offset);
  // A bend from -8192 to 8191.
  void MidiPitchBend(int32_t Channel, int32_t Value, int32_t Offset);
  void MidiPitchBend2(int32_t Channel, int32_t x1, int32_t x2, int32_t Offset);
  void MidiSendSysEx(const uint8_t* Data, std::size_t Size, int32_t Offset);

  int32_t Count() const { return FEvents->numEvents; }
  // The list in the host's layout, valid until the next change.
  TVstEvents* Events() { return reinterpret_cast<TVstEvents*>(FEvents.get()); }
  void Clear() { FEvents->numEvents = 0; }

 private:
  union TSlot {
    TVstMidiEvent Midi;
    TVstMidiSysexEvent SysEx;
  };
  struct TEventList {
    int32_t numEvents;
    intptr_t reserved;
    TVstEvent* events[kMidiQueueCapacity];
  };
  static_assert(offsetof(TEventList, events) == offsetof(TVstEvents, events));

  void Queue(uint8_t Status, uint8_t Data1, uint8_t Data2, int32_t Offset);
  TVstMidiEvent& NextMidiSlot(int32_t Offset);
  void Advance();

  std::unique_ptr<TSlot[]> FSlots;
  std::vector<std::vector<char>> FSysExBuffers;
  std::unique_ptr<TEventList> FEvents;
};
