// libFuzzer target: the input is a state body that the harness seals in a
// valid container with the title's tag, so that every input reaches the
// dry run. An accepted state runs one field, which exercises the fields the
// dry run only bounds-checks; then the baseline state is put back.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed bodies there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/checksum/checksum.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/exec/contract/game_ops.h"
#include "tests/runtime/console/savestate/savestate_machine.h"

namespace {

const char* tag() { return SAVESTATE_TAG; }
void write_extra(StateStream* s) { rbrs_block_write(s); }
void read_extra(StateStream* s, uint32_t) { rbrs_block_read(s); }
void loaded(uint32_t) { rbrs_block_commit(); }
bool validate(const uint8_t* body, uint64_t size, uint32_t) {
  const uint64_t block = rbrs_block_size();
  return size >= block && rbrs_block_validate(body + size - block, block);
}

GameOps g_ops;
SaveStateMachine g_machine;
std::vector<uint8_t> g_baseline;  // sealed state
std::vector<uint8_t> g_sealed;

void write_seed(const std::string& dir, const char* name, const uint8_t* data, size_t n) {
  std::string path = dir + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, n, f);
    std::fclose(f);
  }
}

void setup() {
  g_ops.state_tag = tag;
  g_ops.state_write_extra = write_extra;
  g_ops.state_read_extra = read_extra;
  g_ops.state_loaded = loaded;
  g_ops.state_validate = validate;
  g_game_ops = &g_ops;
  g_machine.create();
  g_machine.program();
  g_machine.run_fields(2);
  g_baseline.resize(savestate_serialize(nullptr, 0));
  savestate_serialize(g_baseline.data(), g_baseline.size());
  if (const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR")) {
    const uint8_t* body = g_baseline.data() + GUARD_HEADER_SIZE;
    const size_t n = g_baseline.size() - GUARD_OVERHEAD;
    write_seed(dir, "baseline", body, n);
    g_machine.run_fields(3);
    std::vector<uint8_t> later(savestate_serialize(nullptr, 0));
    savestate_serialize(later.data(), later.size());
    write_seed(dir, "later", later.data() + GUARD_HEADER_SIZE, later.size() - GUARD_OVERHEAD);
    write_seed(dir, "header", body, 64);
    savestate_restore(g_baseline.data(), g_baseline.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (setup(), true);
  (void)ready;
  if (size > SAVESTATE_MAX_SIZE) return 0;
  g_sealed.resize(size + GUARD_OVERHEAD);
  if (size) std::memcpy(g_sealed.data() + GUARD_HEADER_SIZE, data, size);
  guard_wrap(g_sealed.data(), g_sealed.size(), size, SAVESTATE_TAG);
  if (savestate_restore(g_sealed.data(), g_sealed.size())) {
    g_machine.run_fields(1);
    if (!savestate_restore(g_baseline.data(), g_baseline.size())) std::abort();
  }
  return 0;
}
