// An in-memory snapshot and its restore, with the title's tag and its RBRS
// block, over a machine that has run a few fields of sound and HDMA. The
// second form adds stand-in bytes of the frame driver's blocks (its 16-byte
// record and the 921,720-byte journal chunk), the size of this title's
// states.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/console/savestate/savestate.h"
#include "runtime/exec/contract/game_ops.h"
#include "tests/runtime/console/savestate/savestate_machine.h"

namespace {

const char* tag() { return SAVESTATE_TAG; }
std::vector<uint8_t> g_driver_blocks;
void write_extra(StateStream* s) {
  rbrs_block_write(s);
  if (!g_driver_blocks.empty()) state_transfer(s, g_driver_blocks.data(), g_driver_blocks.size());
}
void read_extra(StateStream* s, uint32_t) {
  rbrs_block_read(s);
  if (!g_driver_blocks.empty()) state_transfer(s, g_driver_blocks.data(), g_driver_blocks.size());
}
void loaded(uint32_t) { rbrs_block_commit(); }

void BM_SnapshotAndRestore(benchmark::State& state) {
  GameOps ops{};
  ops.state_tag = tag;
  ops.state_write_extra = write_extra;
  ops.state_read_extra = read_extra;
  ops.state_loaded = loaded;
  g_game_ops = &ops;
  g_driver_blocks.assign(state.range(0) ? 16 + 921720 : 0, 0x3C);
  SaveStateMachine m;
  m.create();
  m.program();
  m.run_fields(3);
  std::vector<uint8_t> buf(savestate_size_bound() + g_driver_blocks.size());
  uint64_t n = 0;
  for (auto _ : state) {
    n = savestate_snapshot(buf.data(), buf.size());
    bool ok = savestate_snapshot_restore(buf.data(), n);
    benchmark::DoNotOptimize(ok);
    if (!n || !ok) state.SkipWithError("snapshot failed");
  }
  state.SetBytesProcessed((int64_t)(state.iterations() * n * 2));
  state.counters["snapshot_bytes"] = (double)n;
  m.destroy();
  g_game_ops = nullptr;
}
BENCHMARK(BM_SnapshotAndRestore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
