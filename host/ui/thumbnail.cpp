// Save-state thumbnails: captured from the picture after each field and at
// save time, stored beside the state file as "<state>.thumb".
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/base/host_log.h"
#include "host/base/picture_sample.h"
#include "host/ui/save_menu.h"
#include "host/ui/save_menu_state.h"
#include "launcher/record/netplay.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"

namespace {

constexpr uint32_t kPixels = THUMB_WIDTH * THUMB_HEIGHT;

void put_u32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}
uint32_t get_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// One line on stderr and the same in the host log, naming the slot as the
// menu does.
void say(int slot, const char* path, const char* what, int err) {
  char name[24];
  state_menu_slot_name(slot, name, sizeof name);
  const char* why = strerror(err);
  fprintf(stderr, "[saves] %s thumbnail %s %s (%s)\n", name, path, what, why);
  host_log("%s thumbnail %s %s (%s)", name, path, what, why);
}

// The thumbnail's name and the name its old picture waits under.
bool aside_paths(int slot, char* thumb, size_t thumb_size, char* aside, size_t aside_size) {
  if (!thumbnail_path(slot, thumb, thumb_size)) return false;
  const int n = snprintf(aside, aside_size, "%s.old", thumb);
  return n > 0 && (size_t)n < aside_size;
}

}  // namespace

extern "C" void thumbnail_capture(const uint32_t* picture, int32_t width, int32_t height) {
  if (!picture || width <= 0 || height <= 0) return;
  picture_sample_opaque(g_state_menu.current, THUMB_WIDTH, THUMB_HEIGHT, picture, width, height);
  g_state_menu.current_captured = true;
}

extern "C" void field_thumbnail(const uint32_t* picture, int32_t width, int32_t height) {
  // While the menu is open the game runs on only until a session's shared
  // pause settles; that picture is the one the slot will show.
  const bool live = !g_state_menu.open || (netplay_session_active() && !netplay_pause_settled());
  if (live) thumbnail_capture(picture, width, height);
}

extern "C" const uint32_t* thumbnail_current(bool* captured) {
  if (captured) *captured = g_state_menu.current_captured;
  return g_state_menu.current;
}

extern "C" bool thumbnail_path(int slot, char* buffer, size_t size) {
  char state[STATE_MENU_PATH_SIZE];
  state_menu_slot_path(slot, state, sizeof state);
  const size_t limit = size < 512 ? size : 512;
  const int n = state[0] ? snprintf(buffer, limit, "%s.thumb", state) : -1;
  if (n < 0 || (size_t)n >= limit) {
    char name[24];
    state_menu_slot_name(slot, name, sizeof name);
    fprintf(stderr, "[saves] %s thumbnail path too long\n", name);
    if (size) buffer[0] = 0;
    return false;
  }
  return true;
}

extern "C" bool thumbnail_write(int slot) {
  char path[512];
  if (!thumbnail_path(slot, path, sizeof path)) return false;
  static uint8_t bytes[12 + 4 * kPixels];
  memcpy(bytes, "STHB", 4);
  put_u32(bytes + 4, THUMB_WIDTH);
  put_u32(bytes + 8, THUMB_HEIGHT);
  for (uint32_t i = 0; i < kPixels; i++) put_u32(bytes + 12 + 4 * i, g_state_menu.current[i]);
  // Whole or not at all: a cut-short thumbnail would be read as missing
  // while the old one was good.
  if (atomic_file_write(path, bytes, sizeof bytes) == 1) return true;
  say(slot, path, "not written", errno);
  return false;
}

// Plain renames, not the atomic writer's: both names are in one folder, and
// a writer that fails (a full disk) must still let the picture go back.
bool thumbnail_set_aside(int slot) {
  char path[512], aside[520];
  if (!aside_paths(slot, path, sizeof path, aside, sizeof aside)) return false;
  struct stat st;
  if (lstat(path, &st) != 0) {
    if (errno != ENOENT) say(slot, path, "not moved aside", errno);
    return false;
  }
  // Only what this program writes there moves; a folder stays as it is.
  if (S_ISDIR(st.st_mode)) {
    say(slot, path, "not moved aside", EISDIR);
    return false;
  }
  if (rename(path, aside) == 0) return true;
  say(slot, path, "not moved aside", errno);
  return false;
}

void thumbnail_put_back(int slot) {
  char path[512], aside[520];
  if (!aside_paths(slot, path, sizeof path, aside, sizeof aside)) return;
  if (rename(aside, path) != 0) say(slot, aside, "not put back", errno);
}

void thumbnail_drop_aside(int slot) {
  char path[512], aside[520];
  if (!aside_paths(slot, path, sizeof path, aside, sizeof aside)) return;
  if (unlink(aside) != 0 && errno != ENOENT) say(slot, aside, "not removed", errno);
}

extern "C" bool thumbnail_read(int slot) {
  if (slot < 0 || slot >= STATE_MENU_SLOTS) return false;
  StateMenuData& m = g_state_menu;
  m.thumb_present[slot] = false;
  char path[512];
  if (!thumbnail_path(slot, path, sizeof path)) return false;
  // A longer file is not a thumbnail this program wrote; what is not a
  // regular file is never waited on.
  constexpr uint64_t kBytes = 12 + 4 * kPixels;
  uint8_t* bytes = nullptr;
  uint64_t got = 0;
  const RegularFileStatus status = regular_file_read(path, kBytes, &bytes, &got);
  if (status == REGULAR_FILE_DIRECTORY || status == REGULAR_FILE_NOT_REGULAR)
    fprintf(stderr, "[saves] %s: %s\n", path, regular_file_status_text(status, 0));
  const bool ok = status == REGULAR_FILE_OK && got == kBytes && memcmp(bytes, "STHB", 4) == 0 &&
                  get_u32(bytes + 4) == THUMB_WIDTH && get_u32(bytes + 8) == THUMB_HEIGHT;
  if (ok)
    for (uint32_t i = 0; i < kPixels; i++) m.thumbs[slot][i] = get_u32(bytes + 12 + 4 * i);
  free(bytes);
  m.thumb_present[slot] = ok;
  return ok;
}

extern "C" void thumbnails_load_all(void) {
  for (int s = 0; s < STATE_MENU_SLOTS; s++) thumbnail_read(s);
  g_state_menu.thumbs_loaded = true;
}

extern "C" const uint32_t* slot_thumbnail(int slot) {
  if (slot < 0 || slot >= STATE_MENU_SLOTS || !g_state_menu.thumb_present[slot]) return nullptr;
  return g_state_menu.thumbs[slot];
}

// Only a name that is not there is an empty slot: a folder that cannot be
// read (a stick pulled, its driver gone) may hold the state.
static bool missing(int err) { return err == ENOENT || err == ENOTDIR; }

extern "C" bool slot_file_present(int slot) {
  char path[STATE_MENU_PATH_SIZE];
  state_menu_slot_path(slot, path, sizeof path);
  struct stat st;
  if (!path[0]) return false;
  if (stat(path, &st) != 0) return !missing(errno);
  return !S_ISREG(st.st_mode) || st.st_size > 0;
}

extern "C" const char* slot_file_unusable(int slot) {
  char path[STATE_MENU_PATH_SIZE];
  state_menu_slot_path(slot, path, sizeof path);
  struct stat st;
  if (!path[0]) return nullptr;
  if (stat(path, &st) != 0) return missing(errno) ? nullptr : regular_file_status_text(REGULAR_FILE_SYSTEM_ERROR, errno);
  if (S_ISREG(st.st_mode)) return nullptr;
  return regular_file_status_text(S_ISDIR(st.st_mode) ? REGULAR_FILE_DIRECTORY : REGULAR_FILE_NOT_REGULAR, 0);
}
