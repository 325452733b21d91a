#include "host/loop/commands.h"

#include <SDL3/SDL.h>
#include <stdio.h>
#include <string.h>

#include "host/base/game_descriptor.h"
#include "host/base/host_keys.h"
#include "host/base/host_log.h"
#include "host/config/host_config.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/loop/input_script_cmd.h"
#include "host/config/keybinds.h"
#include "host/config/player_sources.h"
#include "host/loop/main_loop.h"
#include "host/ui/modal.h"
#include "host/ui/player_message.h"
#include "host/video/output_sdl_renderer.h"
#include "host/video/present.h"
#include "replay/runahead.h"
#include "runtime/audio/out/audio_out_host.h"

namespace {

// The twelve SNES buttons in the order the Controls lists bind them (Up,
// Down, Left, Right, Select, Start, A, B, X, Y, L, R) as bits of a word.
constexpr uint16_t kControlBit[12] = {SNES_UP, SNES_DOWN, SNES_LEFT,  SNES_RIGHT, SNES_SELECT, SNES_START,
                                      SNES_A,  SNES_B,    SNES_X,     SNES_Y,     SNES_L,      SNES_R};

CommandMachineOps g_ops = {};
uint32_t g_key_word = 0;         // ports 1-2 from key commands 1-24
uint16_t g_player_words[8] = {};  // players 3-8 from commands 81-152
bool g_state_menu = false, g_rewind = false, g_launcher = false, g_game_menu = false;
bool g_cursor_known = false, g_cursor_shown = true;
double g_last_screenshot = -1.0;
bool g_script_shot_lost = false;  // a script's screenshot was not written
StateMenuSeam g_menu = {};
bool g_pad_request = false, g_pad_armed = false, g_pad_last = false;

double now_seconds() {
  if (g_ops.now_seconds) return g_ops.now_seconds();
  return (double)SDL_GetTicksNS() / 1e9;
}

void set_bit(uint32_t* word, uint32_t bit, bool on) {
  if (on)
    *word |= bit;
  else
    *word &= ~bit;
}

void dispatch_pad(int command, bool pressed) { command_dispatch(command, pressed); }

void toggle_fullscreen() {
  const bool on = g_host_settings.fullscreen == 0;
  fullscreen_set(on);
  update_cursor_visibility(true);
}

void reset_machine() {
  host_log("console reset");
  if (g_ops.machine_reset) g_ops.machine_reset();
  if (g_ops.timeline_changed) g_ops.timeline_changed();
}

void volume(int direction) {
  volume_step(direction);
  g_host_settings.volume = volume_setting();
}

}  // namespace

extern "C" {

void command_machine_ops_set(const CommandMachineOps* ops) { g_ops = ops ? *ops : CommandMachineOps{}; }
const CommandMachineOps* command_machine_ops(void) { return &g_ops; }

void command_dispatch(int command, bool pressed) {
  if (command >= 1 && command <= 24) {
    const int i = (command - 1) % 12;
    const uint32_t shift = command > 12 ? 12 : 0;
    set_bit(&g_key_word, (uint32_t)kControlBit[i] << shift, pressed);
    return;
  }
  if (command >= 81 && command <= 152) {
    const int player = 2 + (command - 81) / 12;
    uint32_t w = g_player_words[player];
    set_bit(&w, kControlBit[(command - 81) % 12], pressed);
    g_player_words[player] = (uint16_t)w;
    player_command_word_set(player, (uint16_t)w);
    return;
  }
  if (command == 69) {
    host_turbo_set(pressed);
    return;
  }
  if (!pressed) return;
  const GameDescriptor* d = host_descriptor();
  if (command >= 25 && command <= 44) {
    if (g_ops.slot_command) g_ops.slot_command(command);
    if (g_ops.timeline_changed) g_ops.timeline_changed();
    return;
  }
  if (command >= 45 && command <= 64) {
    if (g_ops.slot_command) g_ops.slot_command(command);
    return;
  }
  switch (command) {
    case 65:
      toggle_fullscreen();
      break;
    case 66:
      reset_machine();
      break;
    case 67:
    case 68:
      host_pause_set(!host_paused());
      break;
    case 70:
      window_rescale(1);
      break;
    case 71:
      window_rescale(-1);
      break;
    case 72:
      if (g_ops.fps_display_toggle) g_ops.fps_display_toggle();
      break;
    case 73:
      // The span renderer is the only one: asking for the other keeps it.
      printf("New renderer = %x\n", 1u);
      fflush(stdout);
      break;
    case 74:
      printf("Widescreen is a per-title presentation setting; see the launcher's Mods page.\n");
      fflush(stdout);
      break;
    case 75:
      volume(1);
      break;
    case 76:
      volume(-1);
      break;
    case 77:
      g_state_menu = true;
      break;
    case 78:
      g_rewind = true;
      break;
    case 79:
      screenshot_request();
      break;
    case 80:
      if (d && d->ingame_launcher) g_launcher = true;
      break;
    case 153:
      vsync_mode_set(g_host_settings.vsync == 0 ? 1 : 0);
      break;
    case 154:
      frame_blend_set(!frame_blend_active());
      break;
    case 155:
      // Off, 1 to 4 frames and back to off: the values the launcher
      // offers, stepping on from the depth in use (which the environment
      // may have set). A value written by hand runs as the nearest of them
      // (above 4 as 4, so off is next).
      if (d && d->no_run_ahead) break;
      {
        const int now = g_ops.run_ahead_frames ? g_ops.run_ahead_frames() : g_host_settings.run_ahead;
        g_host_settings.run_ahead = now >= RUNAHEAD_MAX_FRAMES ? 0 : now < 0 ? 1 : now + 1;
      }
      g_settings_changed = true;
      if (g_ops.run_ahead_set) g_ops.run_ahead_set(g_host_settings.run_ahead);
      break;
    case 159:
      if (d && d->game_menu) g_game_menu = true;
      break;
    default:  // 156-158 and unknown numbers
      break;
  }
}

// The player a button command presses (0-based), or -1 for other commands.
int command_player(int command) {
  if (command >= 1 && command <= 24) return (command - 1) / 12;
  if (command >= 81 && command <= 152) return 2 + (command - 81) / 12;
  return -1;
}

void key_event_command(uint32_t key, uint32_t modifiers, bool pressed) {
  const int command = keymap_lookup(key, modifiers);
  if (command <= 0) return;
  // Keys press a player's buttons only when that player plays from the
  // keyboard; a release always goes through, so nothing stays held.
  const int player = command_player(command);
  if (pressed && player >= 0 && !player_uses_keyboard(&g_host_settings, player)) return;
  command_dispatch(command, pressed);
}

void key_event_route(const SDL_Event* e) {
  if (!e || (e->type != SDL_EVENT_KEY_DOWN && e->type != SDL_EVENT_KEY_UP)) return;
  const bool down = e->type == SDL_EVENT_KEY_DOWN;
  // A held key repeats its key-down: toggles would flip on every repeat.
  if (down && e->key.repeat) return;
  if (quick_state_key((int32_t)e->key.scancode)) return;
  // The key as the [KeyMap] table keeps its place: a French Shift+2 comes
  // as 'é', the 2 key's code is '2'.
  const uint32_t key = e->key.scancode ? host_key_of_place((int32_t)e->key.scancode) : 0;
  key_event_command(key ? key : e->key.key, e->key.mod, down);
}

uint32_t command_key_word(void) { return g_key_word; }

bool command_state_menu_take(void) {
  const bool r = g_state_menu;
  g_state_menu = false;
  return r;
}
bool command_rewind_take(void) {
  const bool r = g_rewind;
  g_rewind = false;
  return r;
}
bool command_launcher_take(void) {
  const bool r = g_launcher;
  g_launcher = false;
  return r;
}
bool command_game_menu_take(void) {
  const bool r = g_game_menu;
  g_game_menu = false;
  return r;
}

void screenshot_notice(const char* line, bool written) {
  player_message_show(line, 4000);
  if (!written && script_active()) g_script_shot_lost = true;
}
bool script_screenshot_lost(void) { return g_script_shot_lost; }

void screenshot_request(void) {
  const double now = now_seconds();
  if (g_last_screenshot >= 0 && now - g_last_screenshot < 0.5) {
    // Beside the "Screenshot saved" lines, so a count of them adds up.
    const char* line = "Screenshot skipped: one was requested less than half a second ago";
    printf("%s\n", line);
    fflush(stdout);
    player_message_show(line, 4000);
    return;
  }
  g_last_screenshot = now;
  if (g_host.output_method == HOST_OUTPUT_OPENGL && g_ops.screenshot) {
    g_ops.screenshot();
    return;
  }
  // Renderer decides the presenter whenever it is set, over OutputMethod.
  const char* line = "Screenshots require Renderer = opengl in config.ini's [Graphics] (shaders share the same limitation).";
  fprintf(stderr, "%s\n", line);
  player_message_show(line, 8000);
  if (script_active()) g_script_shot_lost = true;
}

void host_exit_request(void) {
  // A speculative field is undone by its rollback: its quit must not go.
  if (g_ops.speculating && g_ops.speculating()) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_EVENT_QUIT;
  if (!SDL_PushEvent(&e)) host_log("host exit request could not be queued: %s", SDL_GetError());
}

void widescreen_set(bool on) {
  g_host_settings.widescreen = on;
  host_config_save(config_ini_path());
}

bool same_game_image(const char* a, const char* b) {
  if (!a || !b || !a[0] || !b[0]) return true;
  if (strcmp(a, b) == 0) return true;
  FILE* fa = fopen(a, "rb");
  FILE* fb = fopen(b, "rb");
  bool same = fa && fb;
  while (same) {
    char ba[4096], bb[4096];
    const size_t na = fread(ba, 1, sizeof ba, fa);
    const size_t nb = fread(bb, 1, sizeof bb, fb);
    if (na != nb || memcmp(ba, bb, na) != 0) same = false;
    if (na == 0 || na < sizeof ba) break;
  }
  if (same && (ferror(fa) || ferror(fb))) same = false;
  if (fa) fclose(fa);
  if (fb) fclose(fb);
  return same;
}

void update_cursor_visibility(bool force) {
  SDL_Window* w = g_host.window;
  if (!w) return;
  bool show = true;
  if (!host_modal_active() && SDL_GetKeyboardFocus() == w) show = SDL_GetMouseFocus() != w;
  if (!force && g_cursor_known && show == g_cursor_shown) return;
  if (show)
    SDL_ShowCursor();
  else
    SDL_HideCursor();
  g_cursor_known = true;
  g_cursor_shown = show;
}

void modal_set(bool open) {
  host_modal_set(open);
  update_cursor_visibility(true);
}

void state_menu_seam_set(const StateMenuSeam* seam) { g_menu = seam ? *seam : StateMenuSeam{}; }

bool state_menu_request(uint32_t ports) {
  const GameDescriptor* d = host_descriptor();
  if (d && d->save_menu_pad) {
    const bool wanted = g_state_menu || g_pad_request;
    g_state_menu = g_pad_request = false;
    if (!wanted) return false;
    if (g_menu.open) g_menu.open(ports);
    return true;
  }
  const bool opened = g_menu.gesture && g_menu.gesture(ports);
  if (!g_state_menu) return opened;
  g_state_menu = false;
  if (!opened && g_menu.open) g_menu.open(ports);
  return true;
}

void state_menu_pad_poll(void) {
  const GameDescriptor* d = host_descriptor();
  if (!d || !d->save_menu_pad) return;
  const PadSlot& p = g_pad_slots[0];
  const bool active = pad_binding_active(g_host_settings.save_state_menu_pad, p.raw_buttons, p.axes);
  if (!active)
    g_pad_armed = true;
  else if (!g_pad_last && g_pad_armed)
    g_pad_request = true;
  g_pad_last = active;
}

void film_strip_key(uint32_t key) {
  const RewindOps* rw = rewind_ops();
  if (key == SDLK_RETURN || key == SDLK_SPACE) {
    if (rw->commit) rw->commit();
    return;
  }
  if (key == SDLK_ESCAPE) {
    if (rw->cancel) rw->cancel();
    return;
  }
  if (key != SDLK_RIGHT && key != SDLK_LEFT) return;
  // The strip reads player 1's keyboard buttons as pad input then.
  if (player_uses_keyboard(&g_host_settings, 0)) {
    const int32_t scancode = (int32_t)SDL_GetScancodeFromKey(key, nullptr);
    for (int i = 0; i < KEYBINDS_KEYS; i++)
      if (keybinds_get(1, i) == scancode) return;
  }
  if (rw->step) rw->step(key == SDLK_RIGHT ? 1 : -1);
}

void commands_install(void) { host_command_dispatch_set(dispatch_pad); }

void commands_reset(void) {
  g_key_word = 0;
  memset(g_player_words, 0, sizeof g_player_words);
  for (int p = 2; p < 8; p++) player_command_word_set(p, 0);
  g_state_menu = g_rewind = g_launcher = g_game_menu = false;
  g_cursor_known = false;
  g_last_screenshot = -1.0;
  g_script_shot_lost = false;
  g_pad_request = g_pad_armed = g_pad_last = false;
}

}  // extern "C"
