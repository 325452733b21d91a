// The NES keybinds.ini (see nes_keybinds.h).
#include "input/nes_keybinds.h"
#include "launcher/record/launcher_model.h"

#include <SDL3/SDL_keyboard.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "input/bind_file_write.h"
#include "input/ini_edit.h"
#include "input/model.h"
#include "input/model_state.h"

namespace {

// The position is the button number used in g_keys and kDefaults. parse lowercases the file's keys
// before comparing, so these names must stay lowercase; the same goes for kCamera.
const char* const kButtons[NES_KEYBINDS_BUTTONS] = {"up", "down", "left", "right", "a", "b", "start", "select"};
const char* const kCamera[NES_CAMERA_KEYS] = {"look_up",   "look_down",  "look_left",      "look_right",
                                              "roll_left", "roll_right", "zoom_in",        "zoom_out",
                                              "sprite_smaller", "sprite_larger", "reset", "toggle"};
// Scancodes in kButtons order. There are rows for two players only; later players start with 0,
// unbound.
const int32_t kDefaults[2][NES_KEYBINDS_BUTTONS] = {{82, 81, 80, 79, 29, 27, 40, 49}, {26, 22, 4, 7, 14, 15, 49, 229}};
const int32_t kCameraDefaults[NES_CAMERA_KEYS] = {96, 90, 92, 94, 95, 97, 87, 86, 89, 91, 93, 98};
// The template lists a player's keys in this order.
const int kTemplateOrder[NES_KEYBINDS_BUTTONS] = {4, 5, 7, 6, 0, 1, 2, 3};

int32_t g_keys[NES_KEYBINDS_PLAYERS][NES_KEYBINDS_BUTTONS];
int32_t g_camera[NES_CAMERA_KEYS];
// Marks the camera keys that have a line in the file, so that nes_keybinds_load can add the
// others.
bool g_camera_seen[NES_CAMERA_KEYS];
bool g_mouse = true, g_crosshair = true;
// Once set, the getters and setters work from memory and do not read the file again, even when
// given another path.
bool g_loaded = false;

// Clears the seen marks too, so each load judges the camera section afresh.
void set_defaults() {
  for (int p = 0; p < NES_KEYBINDS_PLAYERS; p++)
    for (int b = 0; b < NES_KEYBINDS_BUTTONS; b++) g_keys[p][b] = p < 2 ? kDefaults[p][b] : 0;
  for (int i = 0; i < NES_CAMERA_KEYS; i++) {
    g_camera[i] = kCameraDefaults[i];
    g_camera_seen[i] = false;
  }
  g_mouse = g_crosshair = true;
}

// "None" is no SDL key name and no alias, so nes_key_code reads it back as 0 and an unbound key
// stays unbound across a save and load.
const char* key_name(int32_t code) {
  if (code == 0) return "None";
  const char* name = SDL_GetScancodeName((SDL_Scancode)code);
  return name && name[0] ? name : "None";
}

// Cuts the end in place and returns a pointer into the same buffer, so the result is valid only as
// long as that buffer is unchanged.
char* trim(char* s) {
  while (*s && std::isspace((unsigned char)*s)) s++;
  size_t n = std::strlen(s);
  while (n > 0 && std::isspace((unsigned char)s[n - 1])) s[--n] = 0;
  return s;
}

std::string lower(const char* s, size_t max) {
  std::string out;
  for (size_t i = 0; s[i] && i < max; i++) out.push_back((char)std::tolower((unsigned char)s[i]));
  return out;
}

// Overwrites the values set_defaults left, so keys without a line keep their defaults. Lines
// outside the player, zapper and camera sections are ignored, among them the template's gamepad
// blocks.
void parse(FILE* f) {
  enum { NONE, PLAYER, ZAPPER, CAMERA } section = NONE;
  int player = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    char* s = trim(line);
    if (!s[0] || s[0] == '#' || s[0] == ';') continue;
    if (s[0] == '[') {
      if (char* close = std::strchr(s, ']')) *close = 0;
      const std::string name = s + 1;
      // Cleared before the name tests, so an unknown header ends the section before it instead of
      // letting its keys land there. Section names are case-sensitive, while the keys below are
      // not.
      section = NONE;
      if (name == "zapper") section = ZAPPER;
      if (name == "camera") section = CAMERA;
      // player is set together with PLAYER, which keeps it in range where g_keys is indexed below.
      // "[player2]" gives index 1.
      for (int p = 0; p < NES_KEYBINDS_PLAYERS; p++)
        if (name == "player" + std::to_string(p + 1)) section = PLAYER, player = p;
      continue;
    }
    char* eq = std::strchr(s, '=');
    if (!eq || section == NONE) continue;
    *eq = 0;
    const std::string key = lower(trim(s), 64);
    const char* value = trim(eq + 1);
    if (section == ZAPPER) {
      const std::string v = lower(value, 15);
      // Any other value, an empty one included, turns the option off.
      const bool on = v == "true" || v == "1" || v == "yes";
      if (key == "mouse") g_mouse = on;
      if (key == "crosshair") g_crosshair = on;
    } else if (section == CAMERA) {
      for (int i = 0; i < NES_CAMERA_KEYS; i++)
        if (key == kCamera[i]) {
          // An unknown key name gives 0 and unbinds the camera key, yet the line still counts as
          // seen and is not replaced by the default.
          g_camera[i] = nes_key_code(value);
          g_camera_seen[i] = true;
        }
    } else {
      for (int b = 0; b < NES_KEYBINDS_BUTTONS; b++)
        if (key == kButtons[b]) g_keys[player][b] = nes_key_code(value);
    }
  }
}

// Writes the values in memory. nes_keybinds_load calls it right after set_defaults, so a new file
// starts with the default keys.
void write_template(const char* path) {
  std::string out =
      "# NES Controller Keybinds\n"
      "# Edit key names to customize. Use SDL key names.\n"
      "# Common keys: Z, X, Tab, Return, Up, Down, Left, Right\n"
      "# A, B, C, ..., W, S, D, K, L, Space, Left Shift, Right Shift\n"
      "\n";
  for (int p = 0; p < 2; p++) {
    out += "[player" + std::to_string(p + 1) + "]\n";
    for (int b : kTemplateOrder) out += std::string(kButtons[b]) + " = " + key_name(g_keys[p][b]) + "\n";
    out += "\n";
  }
  out += "[zapper]\n"
         "# Mouse as the Zapper light gun (default on for Zapper games):\n"
         "# left click = trigger, mouse position = aim.  Set false to disable.\n";
  out += std::string("mouse = ") + (g_mouse ? "true" : "false") + "\n";
  out += "# Show a crosshair at the aim point (and hide the OS cursor).\n";
  out += std::string("crosshair = ") + (g_crosshair ? "true" : "false") + "\n\n";
  out += "[camera]\n# Optional Voxel/3D camera keys. Gamepad look defaults to the right stick.\n";
  for (int i = 0; i < NES_CAMERA_KEYS; i++) out += std::string(kCamera[i]) + " = " + key_name(g_camera[i]) + "\n";
  out += "\n";
  out += "# Gamepad bindings (SDL game-controller button names).\n"
         "# Values may list multiple buttons separated by commas, e.g. \"a, b\".\n"
         "# Valid names: a b x y back start guide leftshoulder rightshoulder\n"
         "#   leftstick rightstick dpup dpdown dpleft dpright (use \"none\" to unbind).\n"
         "# deadzone: left-stick threshold 0-32767.  analog: stick also moves the d-pad.\n"
         "# Names are positional (a=bottom, b=right, x=left, y=top on an Xbox pad).\n"
         "\n";
  // Fixed text: nothing in memory here backs the gamepad sections, and parse passes over them.
  for (int p = 1; p <= 2; p++)
    out += "[gamepad" + std::to_string(p) +
           "]\na = a,b\nb = x,y\nselect = back\nstart = start\nup = dpup\ndown = dpdown\nleft = dpleft\n"
           "right = dpright\ndeadzone = 16000\nanalog = true\n\n";
  bind_file_write(path, out.data(), out.size());
}

// For the getters that take no path; the functions that do take one load from it themselves.
void ensure_loaded() {
  if (!g_loaded) nes_keybinds_load(keybinds_file_path());
}

// player counts from 0 but the sections count from 1, so player 0 goes to [player1].
void write_player_key(const char* path, int player, int button) {
  const std::string section = "player" + std::to_string(player + 1);
  ini_set_key(path, section.c_str(), kButtons[button], key_name(g_keys[player][button]));
}

}  // namespace

extern "C" {

int32_t nes_key_code(const char* name) {
  if (!name || !name[0]) return 0;
  // SDL's own names are tried first. The aliases add spellings such as "enter", which gives 40,
  // and are compared in lowercase.
  const SDL_Scancode sc = SDL_GetScancodeFromName(name);
  if (sc != SDL_SCANCODE_UNKNOWN) return (int32_t)sc;
  static const struct {
    const char* alias;
    int32_t code;
  } kAliases[] = {{"enter", 40},  {"return", 40}, {"tab", 43},     {"space", 44},     {"lshift", 225},
                  {"rshift", 229}, {"lctrl", 224}, {"rctrl", 228}, {"backslash", 49}, {"escape", 41},
                  {"esc", 41},    {"backspace", 42}};
  const std::string n = lower(name, 31);
  for (const auto& a : kAliases)
    if (n == a.alias) return a.code;
  return 0;
}

const char* nes_button_name(int button) {
  return button >= 0 && button < NES_KEYBINDS_BUTTONS ? kButtons[button] : "";
}

// Resets memory to the defaults, then reads the file over them or, if it cannot be opened, writes
// the template there. A null path leaves the defaults and touches no file.
void nes_keybinds_load(const char* path) {
  set_defaults();
  FILE* f = path ? std::fopen(path, "r") : nullptr;
  if (f) {
    parse(f);
    std::fclose(f);
    // Runs after fclose, since ini_set_key takes the path and not the open handle. Camera keys
    // without a line are passed on with their default values.
    for (int i = 0; i < NES_CAMERA_KEYS; i++)
      if (!g_camera_seen[i]) ini_set_key(path, "camera", kCamera[i], key_name(g_camera[i]));
  } else if (path) {
    write_template(path);
  }
  // Set even when no file was read, so a failed open is not retried on each access.
  g_loaded = true;
}

int32_t nes_keybinds_key(int player, int button) {
  if (player < 0 || player >= NES_KEYBINDS_PLAYERS || button < 0 || button >= NES_KEYBINDS_BUTTONS) return 0;
  ensure_loaded();
  return g_keys[player][button];
}

int32_t nes_camera_key(int index) {
  if (index < 0 || index >= NES_CAMERA_KEYS) return 0;
  ensure_loaded();
  return g_camera[index];
}

// With a null path the change stays in memory.
void nes_keybinds_set_key(const char* path, int player, int button, int32_t code) {
  if (player < 0 || player >= NES_KEYBINDS_PLAYERS || button < 0 || button >= NES_KEYBINDS_BUTTONS) return;
  // Loading has to come before the change, or a later first load would reset the table and lose
  // it. The other setters that take a path do the same.
  if (!g_loaded) nes_keybinds_load(path);
  g_keys[player][button] = code;
  if (path) write_player_key(path, player, button);
}

int32_t nes_keybinds_default_key(int player, int button) {
  // A player past the second has no default row and gets 0, so nes_keybinds_reset_player unbinds
  // all of that player's keys.
  if (player < 0 || player > 1 || button < 0 || button >= NES_KEYBINDS_BUTTONS) return 0;
  return kDefaults[player][button];
}

void nes_keybinds_reset_player(const char* path, int player) {
  if (player < 0 || player >= NES_KEYBINDS_PLAYERS) return;
  if (!g_loaded) nes_keybinds_load(path);
  // Each key is written by its own ini_set_key call, so the file is updated button by button.
  for (int b = 0; b < NES_KEYBINDS_BUTTONS; b++) {
    g_keys[player][b] = nes_keybinds_default_key(player, b);
    if (path) write_player_key(path, player, b);
  }
}

void nes_zapper_options(int* mouse, int* crosshair) {
  ensure_loaded();
  if (mouse) *mouse = g_mouse;
  if (crosshair) *crosshair = g_crosshair;
}

void nes_set_zapper_options(const char* path, int mouse, int crosshair) {
  if (!g_loaded) nes_keybinds_load(path);
  // Any nonzero value counts as on and is stored as a plain true or false, which the file text
  // below relies on.
  g_mouse = mouse != 0;
  g_crosshair = crosshair != 0;
  if (!path) return;
  ini_set_key(path, "zapper", "mouse", g_mouse ? "true" : "false");
  ini_set_key(path, "zapper", "crosshair", g_crosshair ? "true" : "false");
}

void nes_set_camera_key(const char* path, int index, int32_t code) {
  if (index < 0 || index >= NES_CAMERA_KEYS) return;
  if (!g_loaded) nes_keybinds_load(path);
  g_camera[index] = code;
  if (path) ini_set_key(path, "camera", kCamera[index], key_name(code));
}

// Restores the twelve camera keys only; player keys and zapper options are left alone.
void nes_reset_camera_keys(const char* path) {
  if (!g_loaded) nes_keybinds_load(path);
  for (int i = 0; i < NES_CAMERA_KEYS; i++) {
    g_camera[i] = kCameraDefaults[i];
    if (path) ini_set_key(path, "camera", kCamera[i], key_name(g_camera[i]));
  }
}

// Does nothing unless the title is NES and its binds are not host-managed, so load_bindings can
// call it for every family.
void refresh_nes_camera_key_labels(LauncherModel* m) {
  if (!m || !nes_keybinds_active(m)) return;
  for (int i = 0; i < NES_CAMERA_KEYS; i++) input_set_label(m->camera_key_labels[i], key_display_name(nes_camera_key(i)));
}

void set_nes_camera_key(LauncherModel* m, int index, int32_t code) {
  if (!m || !nes_keybinds_active(m) || index < 0 || index >= NES_CAMERA_KEYS) return;
  // Stores the key first and then redraws its one label; resetting goes through the full label
  // refresh instead.
  nes_set_camera_key(keybinds_file_path(), index, code);
  input_set_label(m->camera_key_labels[index], key_display_name(code));
}

void reset_nes_camera_keys(LauncherModel* m) {
  if (!m || !nes_keybinds_active(m)) return;
  nes_reset_camera_keys(keybinds_file_path());
  refresh_nes_camera_key_labels(m);
}

void set_nes_zapper_options(int mouse, int crosshair) { nes_set_zapper_options(keybinds_file_path(), mouse, crosshair); }

// Leaves the defaults in memory but marks them unloaded, so the next access reads the file or
// writes the template again.
void nes_keybinds_reset_for_test(void) {
  set_defaults();
  g_loaded = false;
}

}  // extern "C"
