// libFuzzer target: arbitrary bytes as a save slot's thumbnail
// ("<state>.thumb"), read for slot 4 and the quick slot by
// thumbnails_load_all and drawn by the save-state menu. An accepted
// thumbnail is exactly its pixels; anything else leaves the slot without
// one.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds made by
// thumbnail_write.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/ui/save_menu.h"
#include "tests/fuzz_files.h"

namespace {

using namespace fuzz_files;

std::string g_dir;

void slot_path(int slot, char* buffer, size_t size) {
  if (slot == STATE_MENU_QUICK)
    std::snprintf(buffer, size, "%s/quick.sav", g_dir.c_str());
  else
    std::snprintf(buffer, size, "%s/save%d.sav", g_dir.c_str(), slot);
}
bool save_file(const char* path) {
  write_file(path, "state");
  return true;
}
bool load_file(const char*) { return true; }

std::string thumb(int slot) {
  char path[512];
  slot_path(slot, path, sizeof path);
  return std::string(path) + ".thumb";
}

void seeds() {
  if (!std::getenv("QUILLON_FUZZ_SEED_DIR")) return;
  std::vector<uint32_t> picture(256 * 224);
  for (int y = 0; y < 224; y++)
    for (int x = 0; x < 256; x++) picture[(size_t)(y * 256 + x)] = (uint32_t)(y << 8 | x);
  thumbnail_capture(picture.data(), 256, 224);
  if (!thumbnail_write(0)) std::abort();
  const std::string first = read_file(thumb(0));
  thumbnail_capture(picture.data(), 512, 112);
  if (!thumbnail_write(0)) std::abort();
  write_seeds({first, read_file(thumb(0)), first.substr(0, 12)});
  std::remove(thumb(0).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    g_dir = scratch_dir("thumbnail_fuzz");
    static const SaveMenuFileOps ops = {nullptr, slot_path, save_file, load_file};
    state_menu_file_ops_set(&ops);
    seeds();
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  write_file(thumb(4), bytes);
  write_file(thumb(STATE_MENU_QUICK), bytes);
  write_file(g_dir + "/save4.sav", "state");
  state_menu_reset();
  thumbnails_load_all();
  const size_t pixels = (size_t)THUMB_WIDTH * THUMB_HEIGHT;
  for (int slot : {4, (int)STATE_MENU_QUICK}) {
    const uint32_t* t = slot_thumbnail(slot);
    if (!t) continue;
    if (size != 12 + 4 * pixels) std::abort();
    for (size_t i = 0; i < pixels; i++) {
      const uint8_t* p = data + 12 + 4 * i;
      if (t[i] != ((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24)) std::abort();
    }
  }
  if (slot_thumbnail(0)) std::abort();
  // The menu draws what was read.
  if (!state_menu_open(0)) std::abort();
  int32_t w = 0, h = 0;
  if (!state_menu_canvas(&w, &h) || w != STATE_MENU_WIDTH || h != STATE_MENU_HEIGHT) std::abort();
  state_menu_select(4);
  state_menu_canvas(&w, &h);
  state_menu_close();
  return 0;
}
