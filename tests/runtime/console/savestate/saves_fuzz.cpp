// libFuzzer target: the files of a save folder as start-up and the slot
// command find them. The input holds five parts (split by
// fuzz_files::kFuzzPartSeparator; an empty part is a missing file):
// "save.srm", the "save.srm.tmp" and "save.srm.bak" an interrupted
// publication leaves, the state file of slot 3, and the folder's record of
// its image. The battery save is loaded into the cartridge's SRAM and
// published again, in the folder itself or, when the record names another
// image, in the image's own folder inside it; slot 3 is loaded by the slot
// command and, when accepted, runs one field before the baseline state is
// put back. Nothing but those files (and that folder) may appear.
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

#include "runtime/console/cart.h"
#include "runtime/console/savestate/save_owner.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/console/snes.h"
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
const char* const kNames[] = {"save.srm", "save.srm.tmp", "save.srm.bak", "save3.sav", SAVE_OWNER_FILE};

std::string in_dir(const char* name) { return g_dir + "/" + name; }

// This cartridge's own folder inside the shared one, for a record of
// another image: the first 16 hexadecimal digits of its digest.
std::string own_folder() {
  static const char kHex[] = "0123456789abcdef";
  std::string name;
  for (int i = 0; i < 8; ++i) {
    name += kHex[g_snes->cart->imageSha256[i] >> 4];
    name += kHex[g_snes->cart->imageSha256[i] & 15];
  }
  return in_dir(name.c_str());
}

bool opendir_ok(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d) closedir(d);
  return d != nullptr;
}

void clear(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
    for (const std::string& n : names) std::remove((dir + "/" + n).c_str());
  }
}

void clear_folder() {
  clear(own_folder());
  rmdir(own_folder().c_str());
  clear(g_dir);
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

void only_known_files(const std::string& dir) {
  static const std::set<std::string> known(std::begin(kNames), std::end(kNames));
  DIR* d = opendir(dir.c_str());
  if (!d) std::abort();
  while (dirent* e = readdir(d)) {
    const bool own = dir == g_dir && g_dir + "/" + e->d_name == own_folder();
    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..") && !known.count(e->d_name) &&
        !kept_aside(e->d_name) && !own)
      std::abort();
  }
  closedir(d);
}

void only_known_files() {
  only_known_files(g_dir);
  if (opendir_ok(own_folder())) only_known_files(own_folder());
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
  const std::string record = read_file(in_dir(SAVE_OWNER_FILE));
  write_seeds({join_parts({second, "", first, slot, record}), join_parts({"", second, first, ""}),
               join_parts({"", "", first, slot.substr(0, slot.size() / 2)}),
               join_parts({second, "", first, "", std::string(64, 'f') + "\n"})});
  savestate_restore(g_baseline.data(), g_baseline.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (setup(), true);
  (void)ready;
  const auto parts = split_parts(data, size, 5);
  clear_folder();
  save_folder_set_active(g_dir.c_str());
  for (int i = 0; i < 5; i++)
    if (!parts[(size_t)i].empty()) write_file(in_dir(kNames[i]), parts[(size_t)i]);
  battery_load();
  const std::string folder = save_folder_active();
  if (folder != g_dir && folder != own_folder()) std::abort();
  only_known_files();
  if (!battery_save()) std::abort();
  uint8_t* sram = nullptr;
  uint32_t sram_size = 0;
  if (!savestate_test_cart_sram(&sram, &sram_size)) std::abort();
  if (read_file(folder + "/save.srm") != std::string((const char*)sram, sram_size)) std::abort();
  // The folder saved in names this image from now on.
  if (save_owner_of(folder.c_str(), g_snes->cart->imageSha256) != SAVE_OWNER_SAME) std::abort();
  // The slot command reports a refused file only in its output, so a field
  // runs either way before the baseline is put back.
  save_slot_action(0, 3);
  g_machine.run_fields(1);
  if (!savestate_restore(g_baseline.data(), g_baseline.size())) std::abort();
  only_known_files();
  return 0;
}
