// The table from config.ini's sections and keys to LauncherSettings fields,
// and which of its rows a host configuration lets apply.
#include "launcher/shell/config_schema.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/config/setting_ranges.h"
#include "input/ini_edit.h"

namespace {

// A Key row and a Pad row for each button of each player: 8 players * 24 buttons * 2 = 384.
constexpr int kBindingRows = LAUNCHER_MAX_PLAYERS * LAUNCHER_MAX_BUTTONS * 2;
constexpr int kShortcutRows = 4;
constexpr int kSharedSettingRows = 28;
// Players 3 to 8 have three rows each (source, dead zone, GUID) and all 8 players have two more
// (identity, name): 18 + 16 = 34.
constexpr int kWiiPlayerRows = 6 * 3 + LAUNCHER_MAX_PLAYERS * 2;
static_assert(kBindingRows == 384 && kWiiPlayerRows == 34, "the table's blocks");
// 384 + 4 + 28 + 34 = 450. This compares the constants, not the calls to add, so a new row needs
// both its block's constant and CONFIG_SCHEMA_ROWS raised; add relies on the array having room.
static_assert(kBindingRows + kShortcutRows + kSharedSettingRows + kWiiPlayerRows == CONFIG_SCHEMA_ROWS,
              "config_schema has 450 rows");

constexpr int32_t kKeyMax = 517;
constexpr int32_t kPadMax = INT32_MAX;

// Expands to two arguments, a settings field's offset and its size, which fill two parameters of
// add at once.
#define FIELD(name) static_cast<uint32_t>(offsetof(LauncherSettings, name)), \
                    static_cast<uint32_t>(sizeof(LauncherSettings::name))
// The offset of a field in the host configuration. capability reads four bytes there, and a row
// that gets as far as that test applies when they are not zero.
#define CAP(name) static_cast<int64_t>(offsetof(LauncherHostConfig, name))

// The rows point into these buffers instead of holding copies, so the buffers must live as long as
// the table.
struct Names {
  // Room for any int: the names are formatted from loop counters.
  char bindings_section[LAUNCHER_MAX_PLAYERS][24];
  char key[LAUNCHER_MAX_BUTTONS][16];
  char pad[LAUNCHER_MAX_BUTTONS][16];
  char source[LAUNCHER_MAX_PLAYERS][24];
  char dead_zone[LAUNCHER_MAX_PLAYERS][24];
  char guid[LAUNCHER_MAX_PLAYERS][24];
  char identity[LAUNCHER_MAX_PLAYERS][24];
  char name[LAUNCHER_MAX_PLAYERS][24];
};

// Must stay where it was built: the rows of a copy would still point at the names of the first
// object.
struct Schema {
  Names names{};
  ConfigSchemaRow rows[CONFIG_SCHEMA_ROWS]{};
  int count = 0;

  void add(const char* section, const char* key, uint32_t offset, uint32_t size, int64_t applies,
           ConfigValueKind kind, int32_t min, int32_t max) {
    rows[count++] = ConfigSchemaRow{section, key, offset, size, applies, kind, min, max};
  }
  // A number the game reads too: its range is the game's (setting_ranges.h).
  void add_ranged(const char* section, const char* key, uint32_t offset, uint32_t size, int64_t applies) {
    // For a key that setting_range_find does not know, both limits become 0, and config_ini.cpp
    // then reads and writes no number but 0.
    const SettingRange* r = setting_range_find(section, key);
    add(section, key, offset, size, applies, CONFIG_VALUE_INT, r ? r->lo : 0, r ? r->hi : 0);
  }

  Schema() {
    for (int n = 0; n < LAUNCHER_MAX_PLAYERS; ++n) {
      // Players count from 1 in the file and from 0 in the arrays, so n = 2 gives "BindingsP3".
      // Button numbers start at 0 in both.
      std::snprintf(names.bindings_section[n], sizeof names.bindings_section[n], "BindingsP%d", n + 1);
      std::snprintf(names.source[n], sizeof names.source[n], "SourceP%d", n + 1);
      std::snprintf(names.dead_zone[n], sizeof names.dead_zone[n], "DeadzoneP%d", n + 1);
      std::snprintf(names.guid[n], sizeof names.guid[n], "GuidP%d", n + 1);
      std::snprintf(names.identity[n], sizeof names.identity[n], "IdentityP%d", n + 1);
      std::snprintf(names.name[n], sizeof names.name[n], "NameP%d", n + 1);
    }
    for (int i = 0; i < LAUNCHER_MAX_BUTTONS; ++i) {
      std::snprintf(names.key[i], sizeof names.key[i], "Key%d", i);
      std::snprintf(names.pad[i], sizeof names.pad[i], "Pad%d", i);
    }
    const uint32_t i32 = 4;
    for (int n = 0; n < LAUNCHER_MAX_PLAYERS; ++n)
      for (int i = 0; i < LAUNCHER_MAX_BUTTONS; ++i) {
        // The bindings lie player after player, four bytes each: player 2 (n = 1), button 2 is at
        // (1 * 24 + 2) * 4 = 104 bytes into key_bindings.
        add(names.bindings_section[n], names.key[i],
            static_cast<uint32_t>(offsetof(LauncherSettings, key_bindings) + (n * LAUNCHER_MAX_BUTTONS + i) * 4), i32,
            CAP(binding_editor_offered), CONFIG_VALUE_INT, 0, kKeyMax);
        add(names.bindings_section[n], names.pad[i],
            static_cast<uint32_t>(offsetof(LauncherSettings, pad_bindings) + (n * LAUNCHER_MAX_BUTTONS + i) * 4), i32,
            CAP(binding_editor_offered), CONFIG_VALUE_INT, 0, kPadMax);
      }
    for (int a = 0; a < 2; ++a) {
      // Key0, Key1, Pad0 and Pad1 are names the bindings use as well; the section tells them
      // apart.
      add("HostShortcuts", names.key[a], static_cast<uint32_t>(offsetof(LauncherSettings, assist_keys) + a * 4), i32,
          CAP(assist_count), CONFIG_VALUE_INT, 0, kKeyMax);
      add("HostShortcuts", names.pad[a], static_cast<uint32_t>(offsetof(LauncherSettings, assist_pads) + a * 4), i32,
          CAP(assist_count), CONFIG_VALUE_INT, 0, kPadMax);
    }
    const int64_t always = CONFIG_APPLIES_ALWAYS;
    add_ranged("Graphics", "WindowScale", FIELD(window_scale), always);
    add_ranged("Graphics", "Fullscreen", FIELD(fullscreen_mode), always);
    add("Graphics", "IgnoreAspectRatio", FIELD(ignore_aspect_ratio), always, CONFIG_VALUE_BOOL, 0, 1);
    add("Graphics", "LinearFiltering", FIELD(linear_filtering), always, CONFIG_VALUE_BOOL, 0, 1);
    add("Graphics", "OutputMethod", FIELD(output_method), always, CONFIG_VALUE_OUTPUT_METHOD, 0, 2);
    // Text rows leave min and max unused. The field size is their limit: a value that does not fit
    // with its ending NUL is not loaded.
    add("Graphics", "Shader", FIELD(shader_path), CAP(shader_offered), CONFIG_VALUE_TEXT, 0, 0);
    add("Graphics", "DisplayAspect", FIELD(aspect_index), CAP(display_aspect_saved), CONFIG_VALUE_DISPLAY_ASPECT, 0, 2);
    // Shares aspect_index with DisplayAspect. config_row_applies lets this row through only when
    // display_aspect_saved is 0, which is when the other is off, so the two never both write the
    // field.
    add("Graphics", "ViewMode", FIELD(aspect_index), CAP(view_scale_count), CONFIG_VALUE_VIEW_MODE, 0, INT32_MAX);
    // These limits only stop numbers below -1; config_ini.cpp also requires the value to be in the
    // host's resolution list.
    add("Graphics", "InternalResolution", FIELD(internal_resolution), CAP(resolution_controls_offered),
        CONFIG_VALUE_INTERNAL_RESOLUTION, -1, INT32_MAX);
    add("Graphics", "FrameBlend", FIELD(frame_blend), CAP(frame_blend_offered), CONFIG_VALUE_BOOL, 0, 1);
    // The field's numbers differ from the file's: 1 is on, 2 is off (written as "0") and 3 is
    // adaptive. A field of 0 is below min and is not written.
    add("Graphics", "VSync", FIELD(vsync_mode), CAP(vsync_offered), CONFIG_VALUE_VSYNC, 1, 3);
    add("Graphics", "Renderer", FIELD(renderer_id), CAP(renderer_row_offered), CONFIG_VALUE_TEXT, 0, 0);
    add("Sound", "EnableAudio", FIELD(audio_enabled), always, CONFIG_VALUE_BOOL, 0, 1);
    add_ranged("Sound", "AudioFreq", FIELD(sample_rate), always);
    add_ranged("Sound", "Volume", FIELD(volume), always);
    add("Sound", "Msu1Enabled", FIELD(msu1_enabled), CAP(msu1_mode), CONFIG_VALUE_BOOL, 0, 1);
    add("Sound", "Msu1Dir", FIELD(msu1_folder), CAP(msu1_mode), CONFIG_VALUE_TEXT, 0, 0);
    add("General", "SkipLauncher", FIELD(skip_launcher), always, CONFIG_VALUE_BOOL, 0, 1);
    add_ranged("General", "RunAhead", FIELD(run_ahead), CAP(run_ahead_offered));
    add("Rewind", "Enabled", FIELD(rewind_enabled), CAP(rewind_offered), CONFIG_VALUE_BOOL, 0, 1);
    add_ranged("Rewind", "Depth", FIELD(rewind_depth), CAP(rewind_offered));
    add_ranged("Rewind", "Interval", FIELD(rewind_interval), CAP(rewind_offered));
    // Rows for single players reach into the arrays by offset: 4 bytes per player for numbers,
    // guid_size for GUID text.
    const uint32_t source = static_cast<uint32_t>(offsetof(LauncherSettings, input_source));
    const uint32_t dead_zone = static_cast<uint32_t>(offsetof(LauncherSettings, dead_zone));
    const uint32_t guid = static_cast<uint32_t>(offsetof(LauncherSettings, gamepad_guid));
    const uint32_t guid_size = sizeof(LauncherSettings::gamepad_guid[0]);
    add_ranged("Controller", names.source[0], source, i32, always);
    add_ranged("Controller", names.source[1], source + 4, i32, always);
    // The game's own key of each player's dead zone, the only one it reads.
    add_ranged("Controller", names.dead_zone[0], dead_zone, i32, always);
    add_ranged("Controller", names.dead_zone[1], dead_zone + 4, i32, always);
    add("Controller", names.guid[0], guid, guid_size, always, CONFIG_VALUE_TEXT, 0, 0);
    add("Controller", names.guid[1], guid + guid_size, guid_size, always, CONFIG_VALUE_TEXT, 0, 0);
    const int64_t wii = CONFIG_APPLIES_WII;
    // Starts at player 3, because players 1 and 2 have these rows above for both platforms;
    // starting at 0 would add them twice and pass the 450 rows.
    for (int n = 2; n < LAUNCHER_MAX_PLAYERS; ++n) {
      add_ranged("Controller", names.source[n], source + 4 * n, i32, wii);
      add_ranged("Controller", names.dead_zone[n], dead_zone + 4 * n, i32, wii);
      add("Controller", names.guid[n], guid + guid_size * n, guid_size, wii, CONFIG_VALUE_TEXT, 0, 0);
    }
    const uint32_t identity = static_cast<uint32_t>(offsetof(LauncherSettings, gamepad_identity));
    const uint32_t identity_size = sizeof(LauncherSettings::gamepad_identity[0]);
    const uint32_t name = static_cast<uint32_t>(offsetof(LauncherSettings, gamepad_name));
    const uint32_t name_size = sizeof(LauncherSettings::gamepad_name[0]);
    // Starts at player 1: identity and name have no rows above, so they are kept on the Wii
    // platform alone, for players 1 and 2 too.
    for (int n = 0; n < LAUNCHER_MAX_PLAYERS; ++n) {
      add("Controller", names.identity[n], identity + identity_size * n, identity_size, wii, CONFIG_VALUE_TEXT, 0, 0);
      add("Controller", names.name[n], name + name_size * n, name_size, wii, CONFIG_VALUE_TEXT, 0, 0);
    }
  }
};

#undef FIELD
#undef CAP

bool is_wii(const LauncherHostConfig* host) { return host && text_equals_nocase(host->platform_name, "NINTENDO WII"); }

// Copies the bytes out, as the offset is known only at run time. The caller must have checked that
// four bytes from the offset lie inside the struct.
int32_t capability(const LauncherHostConfig* host, int64_t offset) {
  int32_t word = 0;
  std::memcpy(&word, reinterpret_cast<const unsigned char*>(host) + offset, sizeof word);
  return word;
}

}  // namespace

extern "C" const ConfigSchemaRow* config_schema(int* count) {
  // Built on the first call and kept until the program ends, so the returned rows and their names
  // stay valid. count may be null.
  static const Schema schema;
  if (count) *count = schema.count;
  return schema.rows;
}

bool text_equals_nocase(const char* a, const char* b) { return text_equal_nocase(a, b) != 0; }

// Loading and saving both stop here for any other platform name or a null host, leaving settings
// and file as they are.
bool config_schema_applies(const LauncherHostConfig* host) {
  return host && (text_equals_nocase(host->platform_name, "SUPER NINTENDO") || is_wii(host));
}

// The order matters: the special cases and the two markers are settled before row->applies is used
// as an offset.
bool config_row_applies(const ConfigSchemaRow* row, const LauncherHostConfig* host) {
  if (!row || !host) return false;
  if (row->applies == CONFIG_APPLIES_WII) return is_wii(host);
  if (row->kind == CONFIG_VALUE_VIEW_MODE)
    return is_wii(host) && host->display_aspect_saved == 0 && host->view_scale_count > 0;
  // An extra condition, not the whole answer: on Wii the row goes on to the assist_count test at
  // the end.
  if (text_equals_nocase(row->section, "HostShortcuts") && !is_wii(host)) return false;
  // The flag alone is not enough, since config_ini.cpp checks values against the list; without
  // one, no value could pass.
  if (row->kind == CONFIG_VALUE_INTERNAL_RESOLUTION)
    return host->resolution_controls_offered && host->internal_resolution_count > 0 &&
           host->internal_resolution_values && host->internal_resolution_names;
  if (row->applies == CONFIG_APPLIES_ALWAYS) return true;
  // The last offset accepted is the struct's size minus 4, so capability never reads past its end.
  if (row->applies < 0 || row->applies + 4 > static_cast<int64_t>(sizeof(LauncherHostConfig))) return false;
  return capability(host, row->applies) != 0;
}
