// SPDX-License-Identifier: GPL-3.0-or-later
// The raster toolkit at the editor's sizes: decoding its pictures, composing
// the dial, and the line kernels per instruction-set level.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dsp/Qor_Bindings.h"
#include "gui/Qor_GuiBlend.h"
#include "gui/Qor_GuiPixelMap.h"
#include "gui/Qor_GuiStreams.h"
#include "gui/Qor_GuiVectorPixelLine.h"

namespace {

// Times the raster code in three ways: decoding a PNG, building up a whole dial picture, and
// running single line kernels on 302-pixel rows. Files are read before each timed loop, so disk
// access stays out of the figures. The kernel benchmarks share LineKernel, which switches the
// process-wide blend bindings to one entry of Levels, times the kernel passed in and then rebinds
// for the running processor.
std::vector<std::uint8_t> ResourceBytes(const char* name) {
  std::ifstream file(std::string(QOR_RESOURCES_DIR) + "/" + name, std::ios_base::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void LoadResource(const char* name, TGuiPixelMapMemory& map) {
  const std::vector<std::uint8_t> bytes = ResourceBytes(name);
  TMemoryInputStream stream(bytes);
  map.LoadFromStream(stream);
}

// 302 x 256, 8-bit RGBA.
void DecodeRgbaPng(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = ResourceBytes("Background.png");
  TGuiPixelMapMemory map;
  for (auto _ : state) {
    // Loading reads the stream forward, so each pass starts again with a new one over the same
    // bytes.
    TMemoryInputStream stream(bytes);
    map.LoadFromStream(stream);
    benchmark::DoNotOptimize(map.DataPointer());
  }
  // Throughput counts the bytes of the PNG file, not the 302 * 256 * 4 = 309248 bytes of decoded
  // pixels.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(DecodeRgbaPng)->Unit(benchmark::kMicrosecond);

// What the editor does per repaint: background, a needle of five
// anti-aliased lines, foreground.
void ComposeDial(benchmark::State& state) {
  TGuiPixelMapMemory background, foreground, picture;
  LoadResource("Background.png", background);
  LoadResource("Foreground.png", foreground);
  TGuiPixelThinLine needle;
  needle.SetColor(0x202020);
  needle.SetAlpha(230);
  for (auto _ : state) {
    // Starts from the bare background again; otherwise needle and foreground would pile up from
    // pass to pass.
    picture.Assign(background);
    for (int line = 0; line < 5; ++line) {
      // Both ends shift by the same amount, so the five lines run parallel, 0.4 pixels apart in x:
      // line - 2 goes from -2 to 2 and XA from 150.2 to 151.8.
      needle.GeometricShape().SetXA(FixedFromSingle(151.0f + 0.4f * static_cast<float>(line - 2)));
      needle.GeometricShape().SetYA(FixedFromSingle(128.0f));
      needle.GeometricShape().SetXB(FixedFromSingle(60.3f + 0.4f * static_cast<float>(line - 2)));
      needle.GeometricShape().SetYB(FixedFromSingle(57.7f));
      needle.Draw()(picture);
    }
    picture.Draw(foreground, 0, 0);
    benchmark::DoNotOptimize(picture.DataPointer());
  }
}
BENCHMARK(ComposeDial)->Unit(benchmark::kMicrosecond);

struct TLevel {
  const char* Name;
  TProcessorFeatures Features;
};
// The benchmark argument is an index into this table, so a new row also needs a wider DenseRange
// below.
const TLevel Levels[] = {{"portable", {}}, {"mmx", {pfMMX}}, {"sse2", {pfMMX, pfSSE2}}};

// A fixed seed gives the same pixels on each run, so the levels are compared on equal data.
std::vector<TPixel32> RandomRow(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<TPixel32> row(count);
  for (TPixel32& pixel : row) pixel = TPixel32::FromARGB(static_cast<std::uint32_t>(random()));
  return row;
}

template <class TKernel>
void LineKernel(benchmark::State& state, TKernel kernel) {
  const TLevel& level = Levels[state.range(0)];
  state.SetLabel(level.Name);
  BlendBindings().Rebind(level.Features);
  constexpr std::int32_t Count = 302;
  const std::vector<TPixel32> source = RandomRow(Count, 1);
  std::vector<TPixel32> destination = RandomRow(Count, 2);
  for (auto _ : state) {
    kernel(source.data(), destination.data(), Count);
    EndPixelBlending();
    benchmark::DoNotOptimize(destination.data());
  }
  // Printed with an SI prefix: "2.5n" is 2.5 ns per pixel.
  state.counters["seconds_per_pixel"] =
      benchmark::Counter(Count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The bindings are shared by the whole process, so the forced level must not carry over into the
  // benchmarks that run next.
  BlendBindings().RebindProcessorSpecific();
}

void BlendLine(benchmark::State& state) {
  LineKernel(state, [](const TPixel32* source, TPixel32* destination, std::int32_t count) {
    BlendPixelLine(source, destination, count);
  });
}
void CombineLine(benchmark::State& state) {
  LineKernel(state, [](const TPixel32* source, TPixel32* destination, std::int32_t count) {
    CombinePixelLine(source, destination, count, 100);
  });
}
// The source row goes unused because a run has one fixed colour; the parameter stays so that
// LineKernel can call each kernel alike.
void BlendRun(benchmark::State& state) {
  LineKernel(state, [](const TPixel32*, TPixel32* destination, std::int32_t count) {
    BlendPixelRun(TPixel32{10, 20, 30, 100}, destination, count);
  });
}
void MergeLine(benchmark::State& state) {
  LineKernel(state, [](const TPixel32* source, TPixel32* destination, std::int32_t count) {
    MergePixelLine(source, destination, count);
  });
}
BENCHMARK(BlendLine)->DenseRange(0, 2);
BENCHMARK(CombineLine)->DenseRange(0, 2);
BENCHMARK(BlendRun)->DenseRange(0, 2);
BENCHMARK(MergeLine)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
