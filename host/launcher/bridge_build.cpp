// launcher_build_host_config: the launcher's settings record from the host's
// settings, and its host configuration from the descriptor and the host's
// state.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/image_id.h"
#include "host/base/text_util.h"
#include "host/base/working_folder_return.h"
#include "host/config/host_config.h"
#include "host/loop/host_main.h"
#include "host/loop/host_state.h"
#include "host/video/output_sdl_renderer.h"
#include "host/base/rom_id.h"
#include "host/config/image_file.h"
#include "host/launcher/bridge.h"
#include "host/launcher/bridge_sources.h"
#include "input/hotkeys.h"
#include "runtime/checksum/checksum.h"
#include "runtime/console/cart.h"
#include "runtime/console/savestate/save_owner.h"
#include "runtime/console/savestate/save_lock_probe.h"
#include "runtime/console/savestate/save_record.h"
#include "runtime/exec/contract/game_ops.h"
#include "runtime/exec/modhooks/modhooks.h"

namespace {

constexpr int32_t kSaveStateComboPad = 1384;  // both stick buttons

// Statics of the bridge: valid until the next build.
LauncherKnownDump* g_known_dumps = nullptr;
char g_subtitle[64];
uint8_t g_expected_sha256[32];
const char* g_assist_names[4];
int32_t g_assist_default_keys[4];
int32_t g_assist_default_pads[4];
char g_hotkey_texts[INPUT_HOTKEY_COUNT][64];
const char* g_hotkey_defaults[INPUT_HOTKEY_COUNT];

const char* const kDisplayAspects[] = {"4:3 (CRT)", "8:7 (Square pixels)", "1:1 (Square frame)"};

bool nonempty(const char* s) { return s && s[0]; }

// A path that does not fit is not handed over cut (it would name another
// file); the field stays empty instead.
template <size_t N>
void copy_path(char (&field)[N], const char* path) {
  const size_t n = path ? std::strlen(path) : 0;
  if (n >= N) return;
  std::memcpy(field, path, n);
  field[n] = 0;
}

struct Platform {
  const char* ids[3];
  const char* name;
  const char* id_field;
  const char* media;
  void (*words)(LauncherHostConfig* c);
};

const char* const kNdsAssists[] = {"Virtual Stylus", "Virtual Stylus Tap"};
const int32_t kNdsAssistKeys[] = {0, 0};
const int32_t kNdsAssistPads[] = {0, 0};

const Platform kPlatforms[] = {
    {{"saturn", "sega saturn"}, "SEGA SATURN", "saturn", "Disc", [](LauncherHostConfig* c) { c->bios_required = 1; }},
    {{"snes", "sfc", "supernintendo"}, "SUPER NINTENDO", nullptr, "ROM", nullptr},
    {{"nintendoentertainmentsystem"}, "NINTENDO ENTERTAINMENT SYSTEM", "nes", "ROM",
     [](LauncherHostConfig* c) {
       c->integer_scaling_offered = 1;
       c->hd_textures_offered = 1;
       c->renderer_row_offered = 1;
     }},
    {{"megadrive", "md", "segavezirez"}, "SEGA VEZIREZ", "vezirez", "ROM",
     [](LauncherHostConfig* c) {
       c->pad_type_offered = 1;
       c->pad_types_from_profile = 1;
     }},
    {{"gameboycolor", "cgb"}, "GAME BOY COLOR", "gbc", "ROM", [](LauncherHostConfig* c) { c->screen_model_offered = 1; }},
    {{"gb", "gameboy", "dmg"}, "GAME BOY", "gb", "ROM", [](LauncherHostConfig* c) { c->screen_model_offered = 1; }},
    {{"nds", "nintendods", "ds"}, "NINTENDO DS", "nds", "ROM",
     [](LauncherHostConfig* c) {
       c->resolution_controls_offered = 1;
       c->antialiasing_offered = 1;
       c->bios_required = 1;
       c->virtual_stylus_offered = 1;
       c->binding_editor_offered = 1;
       c->assist_names = kNdsAssists;
       c->assist_count = 2;
       c->assist_default_keys = kNdsAssistKeys;
       c->assist_default_pads = kNdsAssistPads;
     }},
    {{"gamecube", "gcn"}, "NINTENDO GAMECUBE", "gamecube", "disc image",
     [](LauncherHostConfig* c) { c->bios_required = 1; }},
    {{"wii", "nintendowii"}, "NINTENDO WII", nullptr, "Game", [](LauncherHostConfig* c) { c->binding_editor_offered = 1; }},
    {{"ctr"}, "NINTENDO 3DS", nullptr, "Cartridge", nullptr},
    {{"3do"}, "3DO", nullptr, "Disc",
     [](LauncherHostConfig* c) {
       c->bios_required = 1;
       c->aspect_mask = 1;
     }},
    {{"smsgg", "sms", "gg"}, "MASTER SYSTEM", nullptr, "ROM", nullptr},
};

}  // namespace

// Step 5: the console's name, id and medium from the platform id.
extern "C" void launcher_platform_fill(LauncherHostConfig* c, const char* platform_id) {
  c->media_word = "ROM";
  for (const Platform& p : kPlatforms)
    for (const char* id : p.ids) {
      if (!id || !ascii_iequal(id, platform_id)) continue;
      c->platform_name = ascii_iequal(platform_id, "gg") ? "GAME GEAR" : p.name;
      c->platform_id = p.id_field;
      c->media_word = p.media;
      if (p.words) p.words(c);
      return;
    }
}

namespace {

int32_t vsync_word(int32_t host_vsync) { return host_vsync == 0 ? 2 : host_vsync == 2 ? 3 : 1; }

// Steps 1-4.
void settings_from_host(LauncherSettings* s, const GameDescriptor* d) {
  const HostSettings& h = g_host_settings;
  s->output_method = h.output_method;
  s->window_scale = h.window_scale == 0 ? settings_window_scale(&h) : h.window_scale;
  s->fullscreen_mode = h.fullscreen;
  s->ignore_aspect_ratio = h.ignore_aspect_ratio ? 1 : 0;
  s->linear_filtering = h.linear_filtering ? 1 : 0;
  s->aspect_index = h.display_aspect > 2 || h.display_aspect < 0 ? 0 : h.display_aspect;
  if (h.shader[0]) copy_path(s->shader_path, h.shader);
  s->audio_enabled = h.enable_audio ? 1 : 0;
  s->sample_rate = h.audio_freq;
  s->volume = h.volume;
  for (int p = 0; p < LAUNCHER_MAX_PLAYERS; p++) {
    s->input_source[p] = bridge_host_source(p);
    std::snprintf(s->gamepad_guid[p], sizeof s->gamepad_guid[p], "%s", h.guid[p]);
    s->dead_zone[p] = player_deadzone_percent(p);
  }
  s->skip_launcher = h.skip_launcher ? 1 : 0;
  s->msu1_enabled = 0;
  s->frame_blend = h.frame_blend ? 1 : 0;
  s->run_ahead = h.run_ahead;
  s->vsync_mode = vsync_word(h.vsync);
  s->renderer_index = renderer_requested_index();
  if (d && d->has_rewind) {
    s->rewind_enabled = h.rewind_enabled ? 1 : 0;
    s->rewind_depth = h.rewind_depth;
    s->rewind_interval = h.rewind_interval;
  }
}

bool sha1_accepted(const GameDescriptor* d, const char* sha1) {
  for (int32_t i = 0; d->accepted_sha1 && i < d->accepted_sha1_count; i++)
    if (hex_digest_iequal(sha1, d->accepted_sha1[i])) return true;
  return false;
}

// Step 8: one record per dump the host knows, marked when it is the one the
// title was built for.
void known_dumps_fill(LauncherHostConfig* c, const GameDescriptor* d) {
  std::free(g_known_dumps);
  g_known_dumps = nullptr;
  const int32_t n = g_host.known_images ? g_host.known_image_count : 0;
  if (n <= 0) return;
  g_known_dumps = static_cast<LauncherKnownDump*>(launcher_bridge_ops()->alloc_zeroed((size_t)n, sizeof *g_known_dumps));
  if (!g_known_dumps) return;
  const bool by_sha256 = d->expected_sha256 && std::strlen(d->expected_sha256) == 64;
  for (int32_t i = 0; i < n; i++) {
    const KnownRomEntry& k = g_host.known_images[i];
    LauncherKnownDump& out = g_known_dumps[i];
    out.name = k.name;
    out.sha256 = k.sha256;
    out.sha1 = k.sha1;
    out.crc32 = k.crc32;
    out.note = k.note;
    out.supported = (by_sha256 ? hex_digest_iequal(d->expected_sha256, k.sha256) : sha1_accepted(d, k.sha1)) ? 1 : 0;
  }
  c->known_dumps = g_known_dumps;
  c->known_dump_count = n;
}

// Step 13: the descriptor's providers, the Widescreen entry, the runtime's
// table, and the HD mode 7 wrapper around all of them.
const RecompLauncherCModProvider* compose_providers(const GameDescriptor* d) {
  const RecompLauncherCModProvider* p = d->mod_provider ? d->mod_provider() : nullptr;
  if (d->extra_mod_provider) p = mods_provider_compose(p, d->extra_mod_provider());
  if (const WidescreenInterface* w = launcher_bridge_ops()->widescreen_interface())
    p = mods_provider_compose(p, widescreen_entry_build(w));
  const HostRuntime* rt = host_runtime();
  if (g_host.mods_available && rt->mods_launcher_provider) p = mods_provider_compose(p, rt->mods_launcher_provider());
  return hd_mode7_wrap_provider(p);
}

// The hotkeys page's text of a hotkey without its config.ini line: the keys
// the host binds for it. Hotkeys the host has no row for keep the page's own.
void hotkey_defaults_fill(LauncherHostConfig* c) {
  for (int i = 0; i < INPUT_HOTKEY_COUNT; i++)
    g_hotkey_defaults[i] = keymap_default_keys(hotkey_config_key(i), g_hotkey_texts[i], sizeof g_hotkey_texts[i])
                               ? g_hotkey_texts[i]
                               : nullptr;
  c->hotkey_defaults = g_hotkey_defaults;
}

// Step 15: the save-state menu's pad and the title's game actions.
void assist_controls_fill(LauncherSettings* s, LauncherHostConfig* c, const GameDescriptor* d) {
  const int32_t lead = d->save_menu_pad ? 1 : 0;
  if (lead) {
    g_assist_names[0] = "Save states";
    g_assist_default_keys[0] = 0;
    g_assist_default_pads[0] = kSaveStateComboPad;
    c->assist_names = g_assist_names;
    c->assist_count = 1;
    c->assist_all_locked = 1;
    c->assist_note = "Uses Player 1's controller. Keyboard shortcuts remain in Hotkeys.";
    c->assist_default_keys = g_assist_default_keys;
    c->assist_default_pads = g_assist_default_pads;
    s->assist_pads[0] = g_host_settings.save_state_menu_pad;
  }
  const int32_t actions = d->game_action_names ? d->game_action_count : 0;
  if (actions < 1 || actions > 3) return;
  for (int32_t i = 0; i < actions; i++) {
    g_assist_names[lead + i] = d->game_action_names[i];
    g_assist_default_keys[lead + i] = 0;
    g_assist_default_pads[lead + i] = 0;
    s->assist_keys[lead + i] = g_host_settings.action_key[i];
    s->assist_pads[lead + i] = g_host_settings.action_pad[i];
  }
  c->assist_names = g_assist_names;
  c->assist_count = actions + lead;
  c->assist_all_locked = 0;
  c->assist_lock_mask = lead ? 1u : 0u;
  c->combo_action = lead + 1;
  c->assist_note =
      "Game actions use Player 1's assigned input device. Save-state keyboard shortcuts are in Hotkeys.";
  c->assist_default_keys = g_assist_default_keys;
  c->assist_default_pads = g_assist_default_pads;
}

}  // namespace

extern "C" bool ascii_iequal(const char* a, const char* b) { return equal_nocase(a, b); }

extern "C" bool hex_digest_iequal(const char* a, const char* b) {
  if (!a || !b || !a[0]) return false;
  auto fold = [](char ch) { return ch >= 'A' && ch <= 'F' ? (char)(ch - 'A' + 'a') : ch; };
  for (; *a && *b; a++, b++)
    if (fold(*a) != fold(*b)) return false;
  return *a == *b;
}

extern "C" bool launcher_rom_summary_hook(void*, const uint8_t* data, size_t size, char* buffer, size_t capacity) {
  return rom_header_summary(data, size, buffer, capacity);
}

extern "C" uint64_t launcher_native_save_size_hook(void*, const char* image_path) {
  uint8_t* bytes = nullptr;
  uint64_t size = 0;
  char reason[256];
  if (!nonempty(image_path) || !host_image_read(image_path, &bytes, &size, reason, sizeof reason)) return 0;
  const uint32_t sram = size <= UINT32_MAX ? snes_image_sram_size(bytes, (uint32_t)size) : 0;
  std::free(bytes);
  return sram;
}

// The launcher's Save row, Import and Clear act on the chosen image's own
// battery save: the folder its start goes to by the save folder's record.
// The image is read once per path, the record at every call (a run of the
// game may have written it since).
namespace {
bool image_digest(const char* image_path, uint8_t out[32]) {
  static std::string image;
  static uint8_t digest[32];
  static bool known = false;
  if (image != image_path) {
    image = image_path;
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    char reason[256];
    known = host_image_read(image_path, &bytes, &size, reason, sizeof reason);
    if (known) {
      const size_t header = rom_copier_header_size(size);
      sha256_buffer(bytes + header, (size_t)size - header, digest);
    }
    std::free(bytes);
  }
  if (known) std::memcpy(out, digest, sizeof digest);
  return known;
}
}  // namespace

namespace {
const char* save_of_image(const char* image_path) {
  static std::string save;
  const GameDescriptor* d = host_descriptor();
  if (!d || !nonempty(d->battery_save_file)) return nullptr;
  const char* file = d->battery_save_file;
  const char* cut = std::strrchr(file, '/');
  if (!cut || !nonempty(image_path)) return file;
  uint8_t digest[32];
  const std::string base = nonempty(d->save_folder) ? std::string(d->save_folder) : std::string(file, cut);
  char folder[1024];
  if (!image_digest(image_path, digest) || !save_folder_of_image(base.c_str(), digest, folder, sizeof folder))
    return file;
  // The same text stays where it was: a caller may still hold it.
  const std::string now = std::string(folder) + cut;
  if (save != now) save = now;
  return save.c_str();
}
}  // namespace

extern "C" const char* launcher_native_save_path_hook(void*, const char* image_path) {
  return save_of_image(image_path);
}

namespace {
// The Save row's own hook (an executable may keep its saves elsewhere).
using SavePathFn = const char* (*)(void* user, const char* image_path);
SavePathFn g_save_path_of = nullptr;
}  // namespace

extern "C" const char* launcher_shown_save_path_hook(void* user, const char* image_path) {
  // A stick put back at its place is the working folder again before its
  // save is looked at.
  working_folder_return(nullptr, 0);
  const char* save = g_save_path_of ? g_save_path_of(user, image_path) : nullptr;
  // The save the launcher shows is the one a crash while it is open names,
  // counted as the image's start chooses it (a cleared save's backup plays
  // not). The image is read once per path: the hook runs at every frame.
  static std::string image;
  static uint32_t sram = 0;
  if (save && nonempty(image_path) && image != image_path) {
    image = image_path;
    sram = (uint32_t)launcher_native_save_size_hook(nullptr, image_path);
  }
  if (save) {
    // The folder the start leaves for the image's own, and the earlier
    // release's save it copies in, play as that start takes them.
    uint8_t digest[32];
    char left[1024] = "";
    if (nonempty(image_path) && image_digest(image_path, digest)) save_folder_left_by(save, digest, left, sizeof left);
    const GameDescriptor* d = host_descriptor();
    const GameOps* ops = d ? (d->game_ops_getter ? d->game_ops_getter() : d->game_info) : nullptr;
    crash_note_battery_on_disk(sram && nonempty(image_path) && battery_save_plays(save, sram, left, ops ? ops->id : nullptr));
  }
  return save;
}

extern "C" int32_t launcher_native_save_import_hook(void*, const char* image_path, const char* target, char* why,
                                                     size_t why_size) {
  uint8_t digest[32];
  const char* cut = target ? std::strrchr(target, '/') : nullptr;
  if (!cut || !nonempty(image_path) || !image_digest(image_path, digest)) return 1;
  const std::string folder(target, cut);
  // The record goes before the save, as the game writes them: a save is
  // never there without the record of its image.
  std::string made;
  for (size_t at = 0; at != std::string::npos;) {
    at = folder.find('/', at + 1);
    made = folder.substr(0, at);
    if (!made.empty()) mkdir(made.c_str(), 0755);
  }
  if (save_owner_record(folder.c_str(), digest)) return 1;
  const int err = errno;
  if (save_owner_of(folder.c_str(), digest) == SAVE_OWNER_OTHER)
    std::snprintf(why, why_size, "%s is recorded for another image", folder.c_str());
  else
    std::snprintf(why, why_size, "the image's record in %s/%s cannot be written (%s)", folder.c_str(), SAVE_OWNER_FILE,
                  std::strerror(err));
  return 0;
}

extern "C" int32_t launcher_native_save_busy_hook(void*, const char* save_path) {
  const char* cut = save_path ? std::strrchr(save_path, '/') : nullptr;
  const std::string folder = cut ? std::string(save_path, cut) : std::string(".");
  return save_folder_held_elsewhere(folder.c_str()) ? 1 : 0;
}

// The game reader's own rule, so the launcher never offers PLAY for an image
// the game then refuses.
extern "C" int32_t launcher_image_size_hook(void*, uint64_t size, char* reason, size_t reason_size) {
  return host_image_size_fits(size, reason, reason_size) ? 1 : 0;
}

extern "C" void launcher_build_host_config(LauncherSettings* settings, LauncherHostConfig* config,
                                           const char* config_path, int ingame) {
  if (!settings || !config) return;
  static const GameDescriptor kNone = {};
  const GameDescriptor* d = host_descriptor() ? host_descriptor() : &kNone;
  std::memset(settings, 0, sizeof *settings);
  settings_from_host(settings, d);

  std::memset(config, 0, sizeof *config);
  launcher_platform_fill(config, "snes");
  config->mouse_buttons_bindable = 1;
  config->title = d->display_name;
  g_subtitle[0] = 0;
  if (nonempty(d->region)) {
    std::snprintf(g_subtitle, sizeof g_subtitle, "(%s)", d->region);
    config->subtitle = g_subtitle;
  }
  config->native_save_path = ingame ? nullptr : d->battery_save_file;
  config->native_save_path_hook = ingame ? nullptr : reinterpret_cast<LauncherHostHook>(launcher_native_save_path_hook);
  config->native_save_size_hook = ingame ? nullptr : launcher_native_save_size_hook;
  config->native_save_busy_hook = ingame ? nullptr : launcher_native_save_busy_hook;
  config->native_save_import_hook =
      ingame ? nullptr : reinterpret_cast<LauncherHostHook>(launcher_native_save_import_hook);
  config->player_limit = d->player_count < 1 ? 1 : d->player_count;

  // Step 7. The descriptor has no fixed-16:9 or MSU-1 word: both stay 0.
  uint32_t crc = 0;
  if (parse_expected_digests(d->expected_sha256, d->expected_crc32, g_expected_sha256, &crc)) {
    config->expected_crc32 = crc;
    config->expected_crc32_applies = 1;
    config->expected_sha256 = g_expected_sha256;
    config->expected_sha256_count = 1;
  }
  config->expected_sha1 = d->accepted_sha1;
  config->expected_sha1_count = d->accepted_sha1 ? d->accepted_sha1_count : 0;

  known_dumps_fill(config, d);

  // Step 9.
  config->identity_note = nonempty(d->image_hint) ? d->image_hint : HOST_DEFAULT_IMAGE_HINT;
  config->rom_summary_hook = launcher_rom_summary_hook;
  config->image_size_hook = launcher_image_size_hook;
  config->frame_blend_offered = d->no_frame_blend ? 0 : 1;

  // Steps 10 and 11.
  const bool own_aspects = d->aspect_choices && d->aspect_choice_count > 0;
  if (d->offers_display_aspect && !own_aspects) {
    settings->aspect_index = g_host_settings.display_aspect > 2 || g_host_settings.display_aspect < 0 ? 0 : g_host_settings.display_aspect;
    config->display_aspect_saved = 1;
    config->aspect_list = kDisplayAspects;
    config->aspect_count = 3;
    config->aspect_row_title = "Display aspect";
    config->aspect_row_description =
        "4:3 recreates a traditional TV. 8:7 uses square pixels. 1:1 presents the native picture in a square. Also "
        "controls pixel proportions in adaptive widescreen.";
  }
  config->shader_offered = d->offers_shader ? 1 : 0;
  if (config->shader_offered) {
    settings->shader_path[0] = 0;
    copy_path(settings->shader_path, g_host_settings.shader);
  }
  if (own_aspects) {
    config->aspect_list = d->aspect_choices;
    config->aspect_count = d->aspect_choice_count;
    config->aspect_row_title = d->aspect_label ? d->aspect_label : "Aspect ratio";
    config->aspect_row_description = d->aspect_help;
  }

  // Step 12.
  config->rewind_offered = d->has_rewind ? 1 : 0;
  config->run_ahead_offered = d->no_run_ahead ? 0 : 1;
  config->vsync_offered = 1;
  config->renderer_row_offered = 1;
  config->renderer_count = renderer_list_build();
  config->renderer_names = renderer_labels();
  config->config_path = config_path;

  config->mod_provider = compose_providers(d);
  config->mods_note = g_host.mods_available ? nullptr : g_host.mods_unavailable;

  // Step 14.
  config->ingame_mode = ingame ? 1 : 0;
  config->ingame_launcher_gate = d->ingame_launcher ? 1 : 0;
  // The game binds its Screenshot key whatever the presenter (a request
  // without OpenGL says which setting to change), so the row is shown.
  config->opengl_output = 1;
  hotkey_defaults_fill(config);

  assist_controls_fill(settings, config, d);

  if (!ingame) launcher_bridge_ops()->install_codegen_hooks(config, d->display_name);

  if (d->on_launcher_config) d->on_launcher_config(config);
  g_save_path_of = reinterpret_cast<SavePathFn>(config->native_save_path_hook);
  if (g_save_path_of) config->native_save_path_hook = reinterpret_cast<LauncherHostHook>(launcher_shown_save_path_hook);
  if (d->on_launcher_settings) d->on_launcher_settings(config, settings);
}
