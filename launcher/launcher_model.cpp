#include "launcher/launcher_model.h"

#include <cstdio>
#include <cstring>

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void copy_text(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src ? src : ""); }

bool is_psx(const LauncherModel* m) {
  const char* id = m->system ? m->system->id : nullptr;
  return id && (std::strcmp(id, "psx") == 0 || std::strcmp(id, "ps2") == 0);
}

bool is_snes(const LauncherModel* m) { return m->system && m->system->id && std::strcmp(m->system->id, "snes") == 0; }

}  // namespace

extern "C" {

int launcher_player_count(const LauncherModel* model) {
  if (!model || model->player_slots <= 0) return 2;
  return clamp(model->player_slots, 1, LAUNCHER_MAX_PLAYERS);
}

int launcher_button_count(const LauncherModel* model, int player_index) {
  if (!model || !model->system || player_index < 0 || player_index >= LAUNCHER_MAX_PLAYERS) return 0;
  return clamp(model->system->button_count, 0, LAUNCHER_MAX_BUTTONS);
}

void launcher_set_player_source(LauncherModel* model, int player_index, int kind, int32_t device_id,
                                const char* device_name, const char* guid) {
  if (!model) return;
  int p = clamp(player_index, 0, LAUNCHER_MAX_PLAYERS - 1);
  kind = clamp(kind, LAUNCHER_SOURCE_NONE, LAUNCHER_SOURCE_SPECIAL_B);
  // The special devices exist only on PlayStation titles; elsewhere the
  // player has no source.
  if (kind >= LAUNCHER_SOURCE_SPECIAL_A && !is_psx(model)) kind = LAUNCHER_SOURCE_NONE;
  LauncherSettings& s = model->settings;
  if (kind == LAUNCHER_SOURCE_GAMEPAD && is_snes(model)) {
    for (int o = 0; o < LAUNCHER_MAX_PLAYERS; ++o)
      if (o != p && s.Source[o] == LAUNCHER_SOURCE_GAMEPAD && s.player_pad_slot[o] == device_id + 1)
        launcher_set_player_source(model, o, LAUNCHER_SOURCE_NONE, 0, nullptr, nullptr);
  }
  s.Source[p] = kind;
  s.Identity[p][0] = 0;
  if (kind == LAUNCHER_SOURCE_GAMEPAD) {
    const char* name = device_name && device_name[0] ? device_name : "Gamepad";
    copy_text(model->player_device_name[p], sizeof model->player_device_name[p], name);
    copy_text(s.Name[p], sizeof s.Name[p], name);
    copy_text(s.Guid[p], sizeof s.Guid[p], guid);
    model->player_device_id[p] = device_id;
    s.player_pad_slot[p] = device_id + 1;
    return;
  }
  model->player_device_id[p] = 0;
  s.player_pad_slot[p] = 0;
  model->player_device_name[p][0] = 0;
  s.Name[p][0] = 0;
  s.Guid[p][0] = 0;
}

void launcher_reset_player_binds(LauncherModel* model, int player_index) {
  if (!model || !model->host_managed_binds || !model->has_default_settings) return;
  if (player_index < 0 || player_index >= LAUNCHER_MAX_PLAYERS) return;
  model->settings.Bindings[player_index] = model->default_settings.Bindings[player_index];
}

}  // extern "C"
