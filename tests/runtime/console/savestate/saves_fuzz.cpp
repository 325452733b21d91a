// libFuzzer target: the files of a save folder as start-up and the slot
// command find them. The input holds four parts (split by
// fuzz_files::kFuzzPartSeparator; an empty part is a missing file):
// "save.srm", the "save.srm.tmp" and "save.srm.bak" an interrupted
// publication leaves, and the state file of slot 3. The battery save is
// loaded into the cartridge's SRAM and published again; slot 3 is loaded
// by the slot command and, when accepted, runs one field before the
// baseline state is put back. Nothing but those files may appear in the
// folder.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds made by the
// battery save's publication and the slot command's save.
#include <dirent.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/console/savestate/saves.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/exec/contract/game_ops.h"
#include "tests/fuzz_files.h"
#include "tests/runtime/console/savestate/savestate_machine.h"

namespace {

using namespace fuzz_files;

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
std::vector<uint8_t> g_baseline;
std::string g_dir;
const char* const kNames[] = {"save.srm", "save.srm.tmp", "save.srm.bak", "save3.sav"};

std::string in_dir(const char* name) { return g_dir + "/" + name; }

void clear_folder() {
  if (DIR* d = opendir(g_dir.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
    for (const std::string& n : names) std::remove(in_dir(n.c_str()).c_str());
  }
}

// A whole save of another SRAM size goes aside as "save.srm.<size>-bytes"
// (or with ".<n>" after it when that name is taken).
bool kept_aside(const char* name) {
  const char* p = name + std::strlen("save.srm.");
  if (std::strncmp(name, "save.srm.", std::strlen("save.srm.")) != 0 || !std::isdigit((unsigned char)*p)) return false;
  while (std::isdigit((unsigned char)*p)) ++p;
  if (std::strncmp(p, "-bytes", 6) != 0) return false;
  p += 6;
  if (*p == 0) return true;
  if (*p++ != '.' || !std::isdigit((unsigned char)*p)) return false;
  while (std::isdigit((unsigned char)*p)) ++p;
  return *p == 0;
}

void only_known_files() {
  static const std::set<std::string> known(std::begin(kNames), std::end(kNames));
  DIR* d = opendir(g_dir.c_str());
  if (!d) std::abort();
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..") && !known.count(e->d_name) &&
        !kept_aside(e->d_name))
      std::abort();
  closedir(d);
}

void setup() {
  g_ops.state_tag = tag;
  g_ops.state_write_extra = write_extra;
  g_ops.state_read_extra = read_extra;
  g_ops.state_loaded = loaded;
  g_ops.state_validate = validate;
  g_game_ops = &g_ops;
  g_dir = scratch_dir("saves_fuzz") + "/saves";
  if (!save_folder_set_application(g_dir.c_str())) std::abort();
  save_folder_set_active(g_dir.c_str());
  save_folders_create();
  g_machine.create();
  g_machine.program();
  g_machine.run_fields(2);
  g_baseline.resize(savestate_serialize(nullptr, 0));
  savestate_serialize(g_baseline.data(), g_baseline.size());
  if (!std::getenv("QUILLON_FUZZ_SEED_DIR")) return;
  uint8_t* sram = nullptr;
  uint32_t sram_size = 0;
  if (!savestate_test_cart_sram(&sram, &sram_size) || !sram) std::abort();
  for (uint32_t i = 0; i < sram_size; i++) sram[i] = (uint8_t)(i * 5 + 3);
  if (!battery_save()) std::abort();
  const std::string first = read_file(in_dir("save.srm"));
  sram[0] ^= 0xFF;
  if (!battery_save()) std::abort();  // rotates the first into save.srm.bak
  const std::string second = read_file(in_dir("save.srm"));
  save_slot_action(1, 3);
  const std::string slot = read_file(in_dir("save3.sav"));
  if (first.empty() || slot.empty()) std::abort();
  write_seeds({join_parts({second, "", first, slot}), join_parts({"", second, first, ""}),
               join_parts({"", "", first, slot.substr(0, slot.size() / 2)})});
  savestate_restore(g_baseline.data(), g_baseline.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (setup(), true);
  (void)ready;
  const auto parts = split_parts(data, size, 4);
  clear_folder();
  for (int i = 0; i < 4; i++)
    if (!parts[(size_t)i].empty()) write_file(in_dir(kNames[i]), parts[(size_t)i]);
  battery_load();
  only_known_files();
  if (!battery_save()) std::abort();
  uint8_t* sram = nullptr;
  uint32_t sram_size = 0;
  if (!savestate_test_cart_sram(&sram, &sram_size)) std::abort();
  if (read_file(in_dir("save.srm")) != std::string((const char*)sram, sram_size)) std::abort();
  // The slot command reports a refused file only in its output, so a field
  // runs either way before the baseline is put back.
  save_slot_action(0, 3);
  g_machine.run_fields(1);
  if (!savestate_restore(g_baseline.data(), g_baseline.size())) std::abort();
  only_known_files();
  return 0;
}
