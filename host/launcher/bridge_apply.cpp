// launcher_apply_settings and launcher_apply_ingame_changes: the edited
// settings back into the host.
#include <cstdio>
#include <cstring>

#include "host/base/game_descriptor.h"
#include "host/config/host_config.h"
#include "host/config/player_sources.h"
#include "host/loop/host_state.h"
#include "host/video/output_method.h"
#include "host/video/output_sdl_renderer.h"
#include "host/launcher/bridge.h"
#include "host/launcher/bridge_sources.h"
#include "runtime/audio/out/audio_out_host.h"

namespace {

constexpr int32_t kSaveStateComboPad = 1384;

bool gamepad(int32_t source) { return player_source_takes_pad(source); }

// Buttons 1..32, axis halves 100..111 and button combinations above 1000.
bool valid_pad_code(int32_t code) { return (code >= 1 && code <= 32) || (code >= 100 && code <= 111) || code > 1000; }

int32_t raw_dead_zone(int32_t percent) { return (percent * 32767 + 50) / 100; }

void players_apply(const LauncherSettings* s) {
  HostSettings& h = g_host_settings;
  const int32_t players = host_player_count();
  for (int p = 0; p < LAUNCHER_MAX_PLAYERS; p++) {
    if (p >= 2 && p >= players) break;
    // The source alone decides which input reaches the player; the older
    // switch follows it so that a build reading only the switch agrees.
    if (s->input_source[p] != bridge_host_source(p)) {
      h.source[p] = s->input_source[p];
      h.source_explicit[p] = true;
    }
    h.enable_gamepad[p] = gamepad(h.source[p]);
    set_player_guid(p, s->gamepad_guid[p]);
    const int32_t device = gamepad(s->input_source[p]) ? s->gamepad_device[p] : 0;
    launcher_bridge_ops()->request_pad(p, device > 0 ? device - 1 : -1);
  }
  // DeadzoneP<n> alone holds a dead zone the launcher changed; one it shows
  // as it was given stays as the file has it (GamepadDeadzone, the older
  // key, included).
  for (int p = 0; p < LAUNCHER_MAX_PLAYERS; p++)
    if (s->dead_zone[p] != player_deadzone_percent(p)) h.deadzone[p] = raw_dead_zone(s->dead_zone[p]);
}

void assist_controls_apply(const LauncherSettings* s, const GameDescriptor* d) {
  HostSettings& h = g_host_settings;
  const int lead = d->save_menu_pad ? 1 : 0;
  if (lead) {
    const int32_t pad = s->assist_pads[0];
    if (pad == 0) h.save_state_menu_pad = kSaveStateComboPad;
    else if (pad == -1 || valid_pad_code(pad)) h.save_state_menu_pad = pad;
  }
  const int32_t actions = d->game_action_names ? d->game_action_count : 0;
  for (int32_t i = 0; i < actions && i < 3; i++) {
    h.action_key[i] = s->assist_keys[lead + i];
    const int32_t pad = s->assist_pads[lead + i];
    if (pad == 0 || pad == -1 || valid_pad_code(pad)) h.action_pad[i] = pad < 0 ? 0 : pad;
  }
}

bool player_changed(const HostSettings& now, const HostSettings& before, int p) {
  if (now.source[p] != before.source[p] || now.enable_gamepad[p] != before.enable_gamepad[p]) return true;
  const bool uses_pad = gamepad(now.source[p]);
  if (uses_pad && std::strcmp(now.guid[p], before.guid[p]) != 0) return true;
  return uses_pad && launcher_bridge_ops()->gamepad_slot_busy(p);
}

}  // namespace

extern "C" void launcher_apply_settings(const LauncherSettings* s, const char* config_path) {
  if (!s) return;
  static const GameDescriptor kNone = {};
  const GameDescriptor* d = host_descriptor() ? host_descriptor() : &kNone;
  HostSettings& h = g_host_settings;
  const int renderer_before = renderer_requested_index();
  h.output_method = s->output_method;
  h.window_scale = s->window_scale;
  h.fullscreen = s->fullscreen_mode;
  h.ignore_aspect_ratio = s->ignore_aspect_ratio != 0;
  h.linear_filtering = s->linear_filtering != 0;
  if (d->offers_display_aspect) h.display_aspect = s->aspect_index >= 0 && s->aspect_index < 3 ? s->aspect_index : 0;
  if (d->offers_shader) std::snprintf(h.shader, sizeof h.shader, "%s", s->shader_path);

  // No launcher page offers the audio switch: it keeps the value the build
  // took from the host, so EnableAudio = 0 survives a launcher run.
  h.enable_audio = s->audio_enabled != 0;
  h.audio_freq = s->sample_rate;
  h.volume = s->volume;
  volume_set_setting(h.volume);

  players_apply(s);

  h.skip_launcher = s->skip_launcher != 0;
  h.frame_blend = s->frame_blend != 0;
  h.run_ahead = s->run_ahead;
  if (d->has_rewind) {
    h.rewind_enabled = s->rewind_enabled != 0;
    if (s->rewind_depth > 0) h.rewind_depth = s->rewind_depth;
    if (s->rewind_interval > 0) h.rewind_interval = s->rewind_interval;
  }

  h.vsync = s->vsync_mode == 2 ? 0 : s->vsync_mode == 3 ? 2 : 1;
  // An unchanged renderer choice leaves the output method as the settings
  // hold it ("auto" would otherwise turn OutputMethod = SDL into OpenGL
  // while Mode7Enabled is on); start-up makes the same choice for the run.
  if (s->renderer_index != renderer_before) renderer_select(s->renderer_index);

  assist_controls_apply(s, d);

  const LauncherBridgeOps* ops = launcher_bridge_ops();
  ops->config_save(config_path);
  ops->reload_keymap(config_path);
  ops->reload_gamepad_map(config_path);
}

extern "C" void launcher_apply_ingame_changes(const HostSettings* snapshot) {
  if (!snapshot) return;
  const LauncherBridgeOps* ops = launcher_bridge_ops();
  const HostSettings& h = g_host_settings;
  const bool fullscreen = h.fullscreen != 0;
  if (fullscreen != (snapshot->fullscreen != 0)) {
    if (fullscreen) g_host.window_flags |= HOST_WINDOW_FULLSCREEN;
    else g_host.window_flags &= ~HOST_WINDOW_FULLSCREEN;
    ops->window_fullscreen(fullscreen);
    ops->cursor_update(true);
  }
  const bool window_fixed = h.window_width > 0 && h.window_height > 0;
  if (!window_fixed && !fullscreen &&
      (h.window_scale != snapshot->window_scale || h.display_aspect != snapshot->display_aspect ||
       h.fullscreen != snapshot->fullscreen)) {
    // A non-zero scale becomes the scale step (at most 10): one rescale by
    // its difference from the current step.
    const int32_t step = h.window_scale > 10 ? 10 : h.window_scale;
    ops->window_rescale(h.window_scale != 0 ? step - window_scale_current() : 0);
  }
  if (g_output_ops.apply_settings) g_output_ops.apply_settings();
  if (h.frame_blend != snapshot->frame_blend) ops->frame_blend_apply();
  if (h.run_ahead != snapshot->run_ahead) ops->runahead_set_frames(h.run_ahead);
  const GameDescriptor* d = host_descriptor();
  if (d && d->has_rewind &&
      (h.rewind_enabled != snapshot->rewind_enabled || h.rewind_depth != snapshot->rewind_depth ||
       h.rewind_interval != snapshot->rewind_interval)) {
    ops->rewind_configure(h.rewind_enabled, h.rewind_depth, h.rewind_interval);
    ops->rewind_shutdown();
    ops->rewind_init();
  }
  ops->keybinds_load("keybinds.ini");
  bool changed = false;
  for (int p = 0; p < HOST_MAX_PLAYERS; p++) changed = player_changed(h, *snapshot, p) || changed;
  if (changed) ops->gamepads_reopen();
}
