// The producer's cost of one replay frame record (four 64-byte parts) while
// the writer thread drains the ring into real files.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "replay/replay_writer.h"

namespace {

using recomp::diagnostics::ReplayWriter;

void BM_WriteFrameFourParts(benchmark::State& state) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "replay_bench_XXXXXX").string();
  std::string dir = mkdtemp(tmpl.data());
  auto w = ReplayWriter::create(ReplayWriter::Format::fnv32);
  w->begin(dir + "/run", "BENCH\n", {}, {});
  unsigned char bytes[4][64] = {};
  ReplayWriter::FramePart parts[4];
  for (int i = 0; i < 4; ++i) parts[i] = {bytes[i], 64, 0};
  uint64_t frame = 0;
  for (auto _ : state) {
    bytes[0][0] = static_cast<unsigned char>(frame);
    while (!w->write_frame(frame, parts, 4)) {
      // The ring is full: let the writer catch up off the clock.
      state.PauseTiming();
      w->wait_until_drained();
      state.ResumeTiming();
    }
    ++frame;
  }
  w->end();
  w->close();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteFrameFourParts);

}  // namespace
