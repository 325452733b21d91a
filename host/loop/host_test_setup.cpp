// host-test's title: a title-independent descriptor and game operations
// that run the beam frame driver, so any LoROM test image boots and can be
// captured headlessly.
#include "host/loop/host_test_setup.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/base/host_paths.h"
#include "host/loop/host_main.h"
#include "launcher/record/model_host.h"
#include "host/loop/host_main_runtime.h"
#include "host/loop/host_state.h"
#include "host/config/image_file.h"
#include "host/loop/test_frame_counter.h"
#include "host/video/present.h"
#include "replay/replay_session.h"
#include "runtime/console/ppu/line_capture.h"
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/savestate/save_owner.h"
#include "runtime/console/snes.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "runtime/exec/contract/game_ops.h"

namespace {

// HOST_TEST_HD_HISTORY_DIR: every history handed to the HD renderer is
// written to "<dir>/history_%06u.bin" (the picture's field), so that tests
// can recompute the picture: u32 width, lines, snapshot count, store count,
// sampling factor; the lines; the snapshots; per store a present byte and
// the store.
const char* g_history_dir = nullptr;

void write_history(const LineHistory* h, uint32_t field) {
  char path[1024];
  if (snprintf(path, sizeof path, "%s/history_%06u.bin", g_history_dir, field) >= (int)sizeof path) return;
  FILE* f = fopen(path, "wb");
  if (!f) return;
  const uint32_t head[5] = {h->width, h->lines, h->snapshot_count, h->store_count, h->scale};
  fwrite(head, sizeof head, 1, f);
  fwrite(h->line, sizeof(HistoryLine), h->lines, f);
  for (uint32_t i = 0; i < h->snapshot_count; i++) fwrite(h->snapshot[i], sizeof(HistorySnapshot), 1, f);
  for (uint32_t i = 0; i < h->store_count; i++) {
    const uint8_t present = h->store[i] != nullptr;
    fwrite(&present, 1, 1, f);
    if (present) fwrite(h->store[i], sizeof(HistoryStore), 1, f);
  }
  fclose(f);
}

// The frame driver's own record; a machine reset also restarts the beam
// driver, and nothing needs resetting after the image loads.
const GameOps kOps = [] {
  GameOps o = frame_driver_install("host-test", "save");
  o.after_load = nullptr;
  o.after_reset = frame_driver_beam_reset;
  return o;
}();

// Replay: the hashed parts are work RAM, CGRAM, OAM and VRAM. With
// HOST_TEST_REPLAY_KINDS=1 every frame also gets a per-execution and a render
// record, so both layouts of a segment are exercised.
void hash_parts(ReplayHashPart parts[4]) {
  if (!g_snes || !g_snes->ppu) return;
  parts[0] = {g_snes->wram, 0x20000};
  parts[1] = {g_snes->ppu->cgram, sizeof g_snes->ppu->cgram};
  parts[2] = {g_snes->ppu->oam, sizeof g_snes->ppu->oam};
  parts[3] = {g_snes->ppu->vram, sizeof g_snes->ppu->vram};
}
bool write_ok(char* buffer, size_t size) { return snprintf(buffer, size, "ok") > 0; }
const char* check_ok(const char* text) { return strcmp(text, "ok") == 0 ? nullptr : "record differs"; }

ReplayDescriptor replay_descriptor_for_test() {
  ReplayDescriptor r{};
  r.system = "snes";
  r.format_name = "host-test-replay";
  r.format_version = 1;
  r.build_id = "host-test";
  r.frame_hash_parts = hash_parts;
  const char* kinds = getenv("HOST_TEST_REPLAY_KINDS");
  if (kinds && kinds[0] == '1') {
    r.execution_kind = 'E';
    r.write_execution = write_ok;
    r.check_execution = check_ok;
    r.render_kind = 'R';
    r.write_render = write_ok;
    r.check_render = check_ok;
  }
  return r;
}
ReplayDescriptor g_replay;

// host-test runs many images from one folder: each keeps its battery save
// and save slots in a folder of its own under "saves", named after the
// image's resolved path (the one rom.cfg remembers), so a link and its
// target share it; a folder under the name that started it is taken in.
void per_image_saves(const uint8_t* bytes, uint32_t size) {
  char folder[512], given[512], resolved[HOST_PATH_MAX];
  const HostRuntime* rt = host_runtime();
  resolved_path(g_host.rom_path, resolved, sizeof resolved);
  if (!host_image_save_folder("saves", resolved, bytes, size, folder, sizeof folder) || !rt->save_folder_set ||
      !rt->save_folder_set(folder)) {
    fprintf(stderr, "host-test: keeping the shared save folder\n");
    return;
  }
  if (host_image_save_folder("saves", g_host.rom_path, bytes, size, given, sizeof given) && strcmp(given, folder) != 0)
    save_folder_set_alternate(given);
  fprintf(stderr, "host-test: saves of this image go to %s\n", folder);
}

// The launcher's saves panel looks where per_image_saves puts the battery
// save; the image is read once per path, for a name that cannot name the
// folder.
const char* per_image_save_path(void*, const char* image_path) {
  static std::string image, save;
  if (!image_path || !image_path[0]) return nullptr;
  if (image == image_path) return save.c_str();
  image = image_path;
  uint8_t* bytes = nullptr;
  uint64_t size = 0;
  char reason[256];
  host_image_read(image_path, &bytes, &size, reason, sizeof reason);
  char folder[512], resolved[HOST_PATH_MAX];
  resolved_path(image_path, resolved, sizeof resolved);
  save = host_image_save_folder("saves", resolved, bytes, size, folder, sizeof folder)
             ? std::string(folder) + "/save.srm"
             : std::string("saves/save.srm");
  std::free(bytes);
  return save.c_str();
}

void per_image_launcher_saves(LauncherHostConfig* config) {
  config->native_save_path_hook = reinterpret_cast<LauncherHostHook>(per_image_save_path);
}

const GameDescriptor kDescriptor = [] {
  GameDescriptor d{};
  d.display_name = "Host Test";
  d.window_title = "host-test";
  d.game_id = "host-test";
  d.version = "test";
  d.env_prefix = "";
  d.battery_save_file = "saves/save.srm";
  d.on_image_loaded = per_image_saves;
  d.on_launcher_config = per_image_launcher_saves;
  d.game_info = &kOps;
  d.player_count = 2;
  d.replay_descriptor = &g_replay;
  return d;
}();

// HOST_TEST_FATAL_BOX=hold: the fatal error's box waits as SDL's X11 box
// does, in a process of its own that only the host can end, so tests can
// send signals while it is shown.
void held_box(const char*, const char*) {
  const pid_t box = fork();
  if (box == 0) {
    for (;;) pause();
  }
  fprintf(stderr, "host-test: fatal box shown by process %ld\n", (long)box);
  fflush(stderr);
  int status = 0;
  while (box > 0 && waitpid(box, &status, 0) < 0 && errno == EINTR) {
  }
}

// HOST_TEST_FATAL_BOX=print: the box is one stderr line with its title and
// message, and closes at once.
void printed_box(const char* title, const char* message) {
  fprintf(stderr, "host-test: fatal box \"%s\": %s\n", title, message);
  fflush(stderr);
}

}  // namespace

GameDescriptor host_test_setup(void) {
  host_runtime_use_machine();
  const char* box = getenv("HOST_TEST_FATAL_BOX");
  if (box && (strcmp(box, "hold") == 0 || strcmp(box, "print") == 0)) {
    HostRuntime rt = *host_runtime();
    rt.message_box = strcmp(box, "hold") == 0 ? held_box : printed_box;
    host_runtime_set(&rt);
  }
  test_frame_counter_register();
  g_replay = replay_descriptor_for_test();
  g_history_dir = getenv("HOST_TEST_HD_HISTORY_DIR");
  if (g_history_dir && g_history_dir[0]) present_hd_history_hook_set(write_history);
  return kDescriptor;
}
