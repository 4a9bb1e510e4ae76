// SPDX-License-Identifier: GPL-3.0-or-later
// What the form costs the host's GUI thread: an idle call with nothing to do,
// and one paint of an editor-sized block, straight and converted.
#include "platform/Qor_Form.h"
#include "tests/support/X11TestHost.h"
#include "tests/support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int EditorWidth = 302;
constexpr int EditorHeight = 256;
constexpr int BytesPerPixel = 4;

// A form on its own server, sized like the editor.
class TBenchForm : public TObject {
 public:
  explicit TBenchForm(int Depth)
      : FServer(Depth), FBlock(static_cast<std::size_t>(EditorWidth) * EditorHeight * BytesPerPixel, 0x80) {
    if (!FServer.Running()) return;
    setenv("DISPLAY", FServer.DisplayName().c_str(), 1);
    FHost = std::make_unique<TX11TestHost>(FServer.DisplayName(), 0, 0, EditorWidth, EditorHeight);
    FForm.SetBorderStyle(TFormBorderStyle::bsNone);
    FForm.SetBounds(0, 0, EditorWidth, EditorHeight);
    FForm.SetParentWindow(FHost->ParentHandle());
    FForm.Show();
    FForm.OnPaint = {this, &TBenchForm::Paint};
    FForm.ProcessEvents();
  }
  ~TBenchForm() override { FForm.SetParentWindow(0); }

  bool Ready() const { return FHost && FForm.Handle() != 0; }
  TForm& Form() { return FForm; }
  void Paint(TObject*) {
    FForm.Canvas().DrawPixels({EditorWidth, EditorHeight, EditorWidth * BytesPerPixel, FBlock.data()}, 0, 0);
  }

 private:
  TXvfbServer FServer;
  std::vector<std::uint8_t> FBlock;
  std::unique_ptr<TX11TestHost> FHost;
  TForm FForm;
};

void BM_IdleWithNothingToDo(benchmark::State& State) {
  TBenchForm bench(24);
  if (!bench.Ready()) return State.SkipWithError("no virtual X server");
  for (auto _ : State) bench.Form().ProcessEvents();
}
BENCHMARK(BM_IdleWithNothingToDo)->Unit(benchmark::kMicrosecond);

// Invalidate and pump: the paint with its one transfer, waited for until the server has it.
void BM_PaintEditorBlock(benchmark::State& State) {
  TBenchForm bench(static_cast<int>(State.range(0)));
  if (!bench.Ready()) return State.SkipWithError("no virtual X server");
  for (auto _ : State) {
    bench.Form().Invalidate();
    bench.Form().ProcessEvents();
  }
}
BENCHMARK(BM_PaintEditorBlock)->ArgName("depth")->Arg(24)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
