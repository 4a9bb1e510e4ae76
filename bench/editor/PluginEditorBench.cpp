// SPDX-License-Identifier: GPL-3.0-or-later
// What the phase rotator's editor costs the host's GUI thread, through the
// built plug-in's effect record: an idle call with nothing to do, one that
// shows the kept picture after an expose, and one that composes a new
// picture (dial, needle, frame) and shows it.
#include "host/Qor_PluginInstance.h"
#include "tests/support/X11TestHost.h"
#include "tests/support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int EditorWidth = 302;
constexpr int EditorHeight = 256;

class TBenchEditor {
 public:
  TBenchEditor() : FServer(24) {
    if (!FServer.Running()) return;
    setenv("DISPLAY", FServer.DisplayName().c_str(), 1);
    FHost = std::make_unique<TX11TestHost>(FServer.DisplayName(), 0, 0, EditorWidth, EditorHeight);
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
  void Idle() { FPlugin->Dispatch(QorHost::effEditIdle); }
  void SetPhase(float Normalised) { FPlugin->SetParameter(0, Normalised); }
  TWindowId EditorWindow() { return FHost->ChildrenOfHostWindow().front(); }
  TX11TestHost& Host() { return *FHost; }
  // The host records every request; a long run needs none of them.
  void ForgetRequests() { FRecorder.Clear(); }

 private:
  TXvfbServer FServer;
  std::unique_ptr<TX11TestHost> FHost;
  QorHost::RecordingHost FRecorder;
  std::unique_ptr<QorHost::PluginLibrary> FLibrary;
  std::unique_ptr<QorHost::PluginInstance> FPlugin;
  bool FOpen = false;
};

void BM_EditorIdleWithNothingToDo(benchmark::State& State) {
  TBenchEditor editor;
  if (!editor.Ready()) return State.SkipWithError("no virtual X server");
  for (auto _ : State) editor.Idle();
}
BENCHMARK(BM_EditorIdleWithNothingToDo)->Unit(benchmark::kMicrosecond);

// The server's expose is asked for outside the timing; the idle call shows
// the kept picture without composing it.
void BM_EditorIdleShowingTheKeptPicture(benchmark::State& State) {
  TBenchEditor editor;
  if (!editor.Ready()) return State.SkipWithError("no virtual X server");
  const TWindowId window = editor.EditorWindow();
  for (auto _ : State) {
    State.PauseTiming();
    editor.Host().RequestExpose(window);
    State.ResumeTiming();
    editor.Idle();
  }
}
BENCHMARK(BM_EditorIdleShowingTheKeptPicture)->Unit(benchmark::kMicrosecond);

// A host parameter change moves the needle: the next idle composes and shows.
void BM_EditorIdleComposingANewPicture(benchmark::State& State) {
  TBenchEditor editor;
  if (!editor.Ready()) return State.SkipWithError("no virtual X server");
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
