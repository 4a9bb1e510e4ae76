// SPDX-License-Identifier: GPL-3.0-or-later
// What the phase rotator's editor costs the host's GUI thread, through the
// built plug-in's effect record: an idle call with nothing to do, one that
// shows the kept picture after an expose, and one that composes a new
// picture (dial, needle, frame) and shows it. On the editor tests' rig:
// a virtual X server, or Wine's desktop.
#include "host/Qor_PluginInstance.h"
#include "tests/support/EditorTestHost.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int EditorWidth = 302;
constexpr int EditorHeight = 256;

class TBenchEditor {
 public:
  TBenchEditor() {
    FHost = MakeEditorTestHost(0, 0, EditorWidth, EditorHeight, FProblem);
    if (!FHost) return;
    FLibrary = std::make_unique<QorHost::PluginLibrary>(QOR_STEREO_PLUGIN);
    FPlugin = std::make_unique<QorHost::PluginInstance>(*FLibrary, FRecorder);
    FPlugin->Open();
    FOpen = FPlugin->Dispatch(QorHost::effEditOpen, 0, 0, reinterpret_cast<void*>(FHost->ParentHandle())) == 1;
    Idle();
  }
  ~TBenchEditor() {
    if (FOpen) FPlugin->Dispatch(QorHost::effEditClose);
  }

  bool Ready() const { return FOpen; }
  // Why the editor is not ready.
  std::string Problem() const { return FHost ? "the plug-in did not open its editor" : FProblem; }
  void Idle() { FPlugin->Dispatch(QorHost::effEditIdle); }
  void SetPhase(float Normalised) { FPlugin->SetParameter(0, Normalised); }
  TWindowId EditorWindow() { return FHost->ChildrenOfHostWindow().front(); }
  TEditorTestHost& Host() { return *FHost; }
  // The host records every request; a long run needs none of them.
  void ForgetRequests() { FRecorder.Clear(); }

 private:
  std::string FProblem;
  std::unique_ptr<TEditorTestHost> FHost;
  QorHost::RecordingHost FRecorder;
  std::unique_ptr<QorHost::PluginLibrary> FLibrary;
  std::unique_ptr<QorHost::PluginInstance> FPlugin;
  bool FOpen = false;
};

void BM_EditorIdleWithNothingToDo(benchmark::State& State) {
  TBenchEditor editor;
  if (!editor.Ready()) return State.SkipWithError(editor.Problem().c_str());
  for (auto _ : State) editor.Idle();
}
BENCHMARK(BM_EditorIdleWithNothingToDo)->Unit(benchmark::kMicrosecond);

// The window system's request for the picture is made outside the timing;
// the host's message loop and idle call then show the kept picture without
// composing it (on X11 the idle paints, on Windows the paint message).
void BM_EditorIdleShowingTheKeptPicture(benchmark::State& State) {
  TBenchEditor editor;
  if (!editor.Ready()) return State.SkipWithError(editor.Problem().c_str());
  const TWindowId window = editor.EditorWindow();
  for (auto _ : State) {
    State.PauseTiming();
    editor.Host().RequestExpose(window);
    State.ResumeTiming();
    editor.Host().Sync();
    editor.Idle();
  }
}
BENCHMARK(BM_EditorIdleShowingTheKeptPicture)->Unit(benchmark::kMicrosecond);

// A host parameter change moves the needle: the next idle composes and shows.
void BM_EditorIdleComposingANewPicture(benchmark::State& State) {
  TBenchEditor editor;
  if (!editor.Ready()) return State.SkipWithError(editor.Problem().c_str());
  bool quarter = false;
  for (auto _ : State) {
    State.PauseTiming();
    quarter = !quarter;
    editor.SetPhase(quarter ? 0.25f : 0.125f);
    editor.ForgetRequests();
    State.ResumeTiming();
    editor.Idle();
  }
}
BENCHMARK(BM_EditorIdleComposingANewPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
