// SPDX-License-Identifier: GPL-3.0-or-later
// How the probe plug-in and the tests talk through the binary interface alone:
// the tests send commands as effVendorSpecific requests, the probe reports its
// callbacks as audioMasterVendorSpecific requests to the host.
#pragma once

#include <cstdint>

namespace Probe {

// effVendorSpecific Index of a command; Value selects it.
constexpr int32_t kCommand = 0x51505242;
// audioMasterVendorSpecific Index of an event; Value says which, Opt carries a number.
constexpr int32_t kEvent = 0x51505245;
// audioMasterVendorSpecific Index of a question the probe asks the host; Value says which.
constexpr int32_t kQuestion = 0x51505251;

enum Command : intptr_t {
  SetInitialDelay = 1,  // Opt: the delay
  SetUniqueID,          // Ptr: text
  GetUniqueID,          // Ptr: 4 bytes written
  SetVersion,           // Ptr: three int32_t (major, minor, release)
  SetTruncateStrings,   // Opt: 0 or 1
  SetEffectName,        // Ptr: text
  GetHostProduct,       // Ptr: 256 bytes written
  SetNumInputs,         // Opt: the count
  SetCanDos,            // Ptr: uint32_t set
  SetSampleRateFromHost,  // asks the host (UpdateSampleRate)
  GetCreationLog,       // Ptr: 256 bytes written, the callbacks that ran before the host was known
};

enum Event : intptr_t {
  Opened = 1,
  Closed,
  Destroyed,
  Resumed,
  Suspended,
  SampleRateChanged,  // Opt: the rate
  BlockSizeChanged,   // Opt: the size
  Dispatched,         // Opt: the opcode
  Processed,          // Opt: the sample frames
};

// Asked by the entry point before it creates the module (the module knows
// no host until after its creation callback).
enum Question : intptr_t {
  // 0 the declared probe, 1 a class without declaration, 2 the probe whose creation callback raises.
  ModuleVariant = 1,
};
enum Variant : intptr_t { Declared = 0, Undeclared = 1, FailingCreation = 2 };

}  // namespace Probe
