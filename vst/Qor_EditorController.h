// SPDX-License-Identifier: GPL-3.0-or-later
// What an editor form and the side that keeps its parameters ask of each
// other. In a VST 2.4 plug-in that side is the module itself; in an LV2 UI,
// which reaches the plug-in only through port events and the host's write
// function, it is the UI, so the form works the same under either.
#pragma once

#include <cstdint>

// The parameters the form shows and changes.
class IEditorController {
 public:
  // Real parameter values; the index must name a parameter.
  virtual float Parameter(int32_t Index) = 0;
  // As if the user moved it: the value, then the host's automation notice.
  virtual void SetParameterAutomated(int32_t Index, float Value) = 0;

 protected:
  ~IEditorController() = default;
};

// A form that shows parameters: told on its own thread when they changed elsewhere.
class IParameterEditor {
 public:
  virtual void ParametersChanged() = 0;

 protected:
  ~IParameterEditor() = default;
};
