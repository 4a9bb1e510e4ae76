// SPDX-License-Identifier: GPL-3.0-or-later
// How the framework test plug-in and the tests talk through the effect record
// alone: commands go in as effVendorSpecific requests, the module reports its
// callbacks as audioMasterVendorSpecific requests.
#pragma once

#include <cstdint>

namespace FrameworkTest {

// effVendorSpecific Index of a command; Value selects it, Opt carries a number.
constexpr int32_t kCommand = 0x51465743;
// audioMasterVendorSpecific Index of a report; Value = kind * kKindScale + index, Opt a number.
constexpr int32_t kEvent = 0x51465745;
// audioMasterVendorSpecific Index of the question asked before creation; the answer is a Variant.
constexpr int32_t kQuestion = 0x51465751;
constexpr intptr_t kKindScale = 1000;

enum Variant : intptr_t {
  // Non-chunk mode: three programs, two reporting parameters, the vendor extension, offline callbacks.
  Programs = 0,
  // Chunk mode: two programs that store and load their own chunks, one parameter kept by the module.
  Chunks = 1,
  // A shell of two plug-ins.
  Shell = 2,
};

enum Command : intptr_t {
  SetProcessingMode = 1,  // Opt: the mode number
  SetBlockModeSize,       // Opt: the size
  SetBlockModeOverlap,    // Opt: the overlap
  AssignCallbacks,        // Opt: bits of Callback
  QueueNotes,             // Opt: note-ons each callback queues
  QueuePitchBend,         // Opt: a bend each callback queues
  UseQueueComponent,      // registers the tripling component and makes it the direct item
  SetInitialDelay,        // Opt: the delay
  SetTruncateStrings,     // Opt: 0 or 1
  SetChunkParameter,      // Opt: the value the chunk module reports for its parameter
  ApplyChunk,             // Opt: the byte count program 0 stores in its chunk
};

enum Callback : intptr_t { OnProcessBit = 1, OnProcess32ReplacingBit = 2, OnProcess64ReplacingBit = 4 };

enum Kind : intptr_t {
  ParameterChanged = 1,     // index: the parameter; Opt: the value the callback saw
  ModuleParameterChanged,   // the module's own change callback
  BeforeProgramChange,      // Opt: the current program then
  AfterProgramChange,
  StoreChunk,               // index: the program; Opt: isPreset
  LoadChunk,                // index: the program; Opt: the chunk's byte count; isPreset in kind LoadPreset
  LoadPresetChunk,
  BeginLoadBank,
  Instanciated,
  OfflinePrepared,          // Opt: the number of tasks
  OfflineRan,
  ProcessCallback,          // Opt: the sample frames the callback got
  ParameterSizeFailed,      // the host set a parameter that has no declaration
};

}  // namespace FrameworkTest
