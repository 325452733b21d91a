// The script's commands: pushed SDL events, views, captures, waits and shots.
#include "launcher/script/script_commands.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "launcher/model/cards_paks.h"
#include "launcher/model/deferred_ops.h"
#include "launcher/model/discs_bios.h"
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/peripherals.h"
#include "launcher/model/players.h"
#include "launcher/model/save_import.h"
#include "launcher/model/saves.h"
#include "launcher/pages/play/mod_commit_job.h"
#include "launcher/script/script.h"
#include "launcher/shell/entry_state.h"
#include "mods/contract/mod_provider.h"

namespace {

// Carries out one script command: run_script_command handles the window commands itself and passes
// the rest to model_command when there is a model. Input commands push synthetic SDL events, so
// they arrive through the event queue like real input, while the others call the model's functions
// or set its fields. wait-ready can ask to be run again, "wait:" leaves a tick count with the
// caller and "quit" asks to close. Bad arguments are dropped or reported on stderr, and the script
// goes on.
constexpr SDL_JoystickID kScriptPad = 42;
// A text event carries only a pointer, so the text must outlive type_text. The next "text:"
// command overwrites it.
char g_typed[256];

// Writes rest only on a match, so a chain of tests can share one pointer.
bool starts(const char* c, const char* prefix, const char** rest) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(c, prefix, n) != 0) return false;
  *rest = c + n;
  return true;
}

SDL_WindowID window_id(const LauncherWindow* w) { return w && w->window ? SDL_GetWindowID(w->window) : 0; }

void push_key_event(LauncherWindow* w, SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
  e.key.windowID = window_id(w);
  e.key.key = key;
  // Looks up the physical key for this keycode in the current layout, so handlers that read either
  // field see the same key.
  e.key.scancode = SDL_GetScancodeFromKey(key, nullptr);
  e.key.down = down;
  SDL_PushEvent(&e);
}

void click(LauncherWindow* w, const char* args) {
  float x = 0, y = 0;
  int button = 1;
  // The button is optional: "click:100,50" scans two values and keeps button 1, the left one. The
  // range check also keeps the later cast to Uint8 exact.
  if (std::sscanf(args, "%f,%f,%d", &x, &y, &button) < 2 || button < 1 || button > 5) return;
  // Moves the real pointer too, so code that asks SDL for the mouse position agrees with the
  // pushed events. A hidden launcher leaves the user's pointer alone.
  if (w && w->window && !launcher_hidden()) SDL_WarpMouseInWindow(w->window, x, y);
  SDL_Event e{};
  e.type = SDL_EVENT_MOUSE_MOTION;
  e.motion.windowID = window_id(w);
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
  // Press and release are queued together, after the motion event that puts the pointer in place.
  for (bool down : {true, false}) {
    SDL_Event b{};
    b.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    b.button.windowID = window_id(w);
    b.button.button = (Uint8)button;
    b.button.down = down;
    b.button.clicks = 1;
    b.button.x = x;
    b.button.y = y;
    SDL_PushEvent(&b);
  }
}

void pad_button(int n) {
  if (n < 0 || n >= 32) return;
  for (bool down : {true, false}) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_GAMEPAD_BUTTON_DOWN : SDL_EVENT_GAMEPAD_BUTTON_UP;
    // pad_button and pad_axis send the same fixed joystick id, so their events appear to come from
    // one pad.
    e.gbutton.which = kScriptPad;
    e.gbutton.button = (Uint8)n;
    e.gbutton.down = down;
    SDL_PushEvent(&e);
  }
}

void pad_axis(const char* args) {
  int axis = 0, value = 0;
  // The limits match the six axes and the Sint16 range, so the casts below lose nothing. No return
  // to centre follows: "padaxis:0,20000" holds until "padaxis:0,0" is sent.
  if (std::sscanf(args, "%d,%d", &axis, &value) != 2 || axis < 0 || axis >= 6 || value < -32768 || value > 32767)
    return;
  SDL_Event e{};
  e.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
  e.gaxis.which = kScriptPad;
  e.gaxis.axis = (Uint8)axis;
  e.gaxis.value = (Sint16)value;
  SDL_PushEvent(&e);
}

void set_view(LauncherModel* m, const char* name) {
  static const struct {
    const char* name;
    int view;
  } kViews[] = {{"dashboard", 0}, {"settings", 1}, {"controller", 2},   {"netplay", 3},
                {"mods", 4},      {"assist_tools", 5}, {"credits", 6}, {"lobby", 7},
                {"netplay_mode", 8}, {"custom_content", 10}};
  // An unknown name matches no row and leaves the view as it is, without a message.
  for (const auto& v : kViews)
    if (std::strcmp(name, v.name) == 0) launcher_set_view(m, v.view);
}

void type_text(LauncherWindow* w, const char* text) {
  // Text beyond 255 bytes is cut to fit the buffer.
  std::snprintf(g_typed, sizeof g_typed, "%s", text);
  SDL_Event e{};
  e.type = SDL_EVENT_TEXT_INPUT;
  e.text.windowID = window_id(w);
  e.text.text = g_typed;
  SDL_PushEvent(&e);
}

void key(LauncherWindow* w, const char* name) {
  // Other names are SDL's own key names, such as "Return" or "A".
  SDL_Keycode k = std::strcmp(name, "escape") == 0 ? SDLK_ESCAPE : SDL_GetKeyFromName(name);
  if (k == SDLK_UNKNOWN) {
    std::fprintf(stderr, "[dbg] unknown key: %s\n", name);
    return;
  }
  script_push_key(w, (int)k);
}

// "peripheral:"row,device,flag,path: the host's row gets the device.
void peripheral(LauncherModel* m, const char* a) {
  int row = 0, device = 0, flag = 0, at = 0;
  // %n stores where the path starts and is not counted in the result, so three is a full match.
  // For "0,2,1,a.img" at becomes 6; it stays 0 when the comma before the path is missing. The path
  // itself may contain commas.
  if (std::sscanf(a, "%d,%d,%d,%n", &row, &device, &flag, &at) < 3 || at == 0) return;
  const char* path = a + at;
  // The row is checked here because both the attach call and the failure message use it as an
  // index. A path too long for 1023 bytes is refused, not cut.
  if (!m->peripherals || row < 0 || row >= m->peripheral_count || std::strlen(path) > 1023 || (flag != 0 && flag != 1))
    return;
  RecompLauncherCPeripheralConfig config{};
  config.device = device;
  config.read_only = (uint32_t)flag;
  std::snprintf(config.image_path, sizeof config.image_path, "%s", path);
  if (!launcher_attach_peripheral(m, row, &config))
    std::fprintf(stderr, "[dbg] peripheral: %s\n", static_cast<const LauncherPeripheralRow*>(m->peripherals)[row].message);
}

// "import-save:"path: the review's preview when the host has a save-import
// service, else the native save is replaced.
void import_save(LauncherModel* m, const char* path) {
  if (!m->save_import_provider) {
    launcher_import_native_save(m, path);
    return;
  }
  launcher_preview_save_import(m, m->save_import_source, path);
  // Any state other than 1 after the preview call counts as a refusal.
  if (m->save_import_state != 1) std::fprintf(stderr, "[dbg] Save preview refused\n");
}

// The review's steps on the current source; false when one was refused.
bool save_review_command(LauncherModel* m, const char* c) {
  const int source = m->save_import_source;
  const char* a = nullptr;
  if (starts(c, "import-save-file:", &a)) {
    if (!launcher_select_save_import_file(m, source, (int)std::strtol(a, nullptr, 10)))
      std::fprintf(stderr, "[dbg] Save file selection refused\n");
  } else if (std::strcmp(c, "import-save-review") == 0) {
    if (!launcher_review_save_import(m, source)) std::fprintf(stderr, "[dbg] Save import review refused\n");
  } else if (std::strcmp(c, "import-save-confirm") == 0) {
    // The review is run again first, and a refused review stops the confirmation through the short
    // circuit.
    if (!launcher_review_save_import(m, source) || !launcher_confirm_save_import(m, source))
      std::fprintf(stderr, "[dbg] Save import confirmation refused\n");
  } else if (std::strcmp(c, "import-save-cancel") == 0) {
    launcher_cancel_save_import(m);
  } else {
    return false;
  }
  return true;
}

void select_save_source(LauncherModel* m, const char* a) {
  const long n = std::strtol(a, nullptr, 10);
  // The source must be the index of an existing game image. It stays fixed while a job runs or an
  // import is pending, so it cannot change under them.
  if (n >= 0 && n < launcher_game_image_count(m) && !launcher_job_running() && !m->save_import_pending)
    m->save_import_source = (int32_t)n;
  else
    std::fprintf(stderr, "[dbg] Save source selection refused\n");
}

// "mod-option:"name":"value: the option of the selected feature; a name of
// 96 bytes or more, a missing feature or a refusal is reported.
void mod_option(LauncherModel* m, const char* a) {
  const char* colon = std::strchr(a, ':');
  // Without a colon the whole text counts as the name, so the rejection message can still show it.
  const size_t length = colon ? (size_t)(colon - a) : std::strlen(a);
  const std::string name(a, length);
  const RecompLauncherCModProvider* p = m->mod_provider;
  RecompLauncherCModFeature f{};
  // The order matters: the provider and its hooks are tested before use, and feature_get fills f
  // before its ids are passed on. The split is at the first colon, so "quality:a:b" sets quality
  // to "a:b".
  const bool ok = colon && length <= 95 && p && p->feature_get && p->feature_set_option &&
                  p->feature_get(p->context, m->mods_selected_feature, &f) &&
                  p->feature_set_option(p->context, f.package_id, f.feature_id, name.c_str(), colon + 1);
  if (!ok) std::fprintf(stderr, "Launcher script: mod option rejected: %s\n", name.c_str());
}

// "resource-import:"resource":"path: the selected feature's resource,
// imported by the prepare job; the import checks the lengths itself.
void resource_import(LauncherModel* m, const char* a) {
  const char* colon = std::strchr(a, ':');
  const size_t length = colon ? (size_t)(colon - a) : std::strlen(a);
  const RecompLauncherCModProvider* p = m->mod_provider;
  RecompLauncherCModFeature f{};
  if (!colon || length > 95 || !p || !p->feature_get || !p->feature_get(p->context, m->mods_selected_feature, &f)) {
    std::fprintf(stderr, "[dbg] resource import refused: %.*s\n", (int)length, a);
    return;
  }
  // Only the first colon splits, so "tex:C:/a.png" gives the resource "tex" and the path
  // "C:/a.png". The temporary string lives until the call returns.
  launcher_import_mod_resource(m, f.package_id, f.feature_id, std::string(a, length).c_str(), colon + 1);
}

// "content-import:"type"|"path"|"name: the custom content view and the
// import of that path under that name.
void content_import(LauncherModel* m, const char* a) {
  char text[1400];
  // A private copy is needed because the split writes zeros over the separators.
  std::snprintf(text, sizeof text, "%s", a);
  char* path = std::strchr(text, '|');
  char* name = path ? std::strchr(path + 1, '|') : nullptr;
  // Both separators must be there; otherwise nothing happens and the view stays.
  if (!name) return;
  *path++ = 0;
  *name++ = 0;
  launcher_set_view(m, LAUNCHER_VIEW_CUSTOM_CONTENT);
  launcher_start_content_import(m, text, path, name);
}

// Commands that need a model; false when the command is none of them.
bool model_command(ScriptContext* ctx, const char* c, int* result) {
  LauncherModel* m = ctx->model;
  const char* a = nullptr;
  *result = kScriptDone;
  if (starts(c, "view:", &a)) {
    set_view(m, a);
  } else if (starts(c, "media:", &a)) {
    launcher_prepare_system_media(m, a);
  } else if (starts(c, "peripheral:", &a)) {
    peripheral(m, a);
  } else if (starts(c, "dlc:", &a)) {
    launcher_import_dlc(m, a);
  } else if (starts(c, "import-save-source:", &a)) {
    select_save_source(m, a);
  } else if (starts(c, "import-save:", &a)) {
    import_save(m, a);
  } else if (save_review_command(m, c)) {
  } else if (starts(c, "disc:", &a)) {
    launcher_select_disc(m, (int)std::strtol(a, nullptr, 10));
  } else if (starts(c, "tab:", &a)) {
    launcher_select_player_tab(m, (int)std::strtol(a, nullptr, 10));
  } else if (starts(c, "start:", &a)) {
    launcher_select_start_option(m, (int)std::strtol(a, nullptr, 10));
  } else if (starts(c, "cardtab:", &a)) {
    launcher_select_card_slot(m, (int)std::strtol(a, nullptr, 10));
  } else if (starts(c, "content-import:", &a)) {
    content_import(m, a);
  } else if (std::strcmp(c, "content-submit") == 0) {
    launcher_submit_content_review(m);
  } else if (std::strcmp(c, "content-cancel") == 0) {
    launcher_cancel_content_review(m);
  } else if (std::strcmp(c, "wait-ready") == 0) {
    // Again makes the step repeat this command each tick until the job and the content import are
    // done. With neither running it finishes at once.
    if (m->job_running || launcher_content_import_busy(m)) *result = kScriptAgain;
  } else if (starts(c, "mod-select:", &a)) {
    // Stored unchecked; mod-option and resource-import rely on feature_get to refuse a bad index.
    m->mods_selected_feature = (int32_t)std::strtol(a, nullptr, 10);
  } else if (starts(c, "mod-option:", &a)) {
    mod_option(m, a);
  } else if (starts(c, "resource-import:", &a)) {
    resource_import(m, a);
  } else if (starts(c, "player:", &a)) {
    const long n = std::strtol(a, nullptr, 10);
    // Players count from 0 here and are clamped to 0..7, so "player:9" selects index 7.
    m->selected_player = (int32_t)(n < 0 ? 0 : n > 7 ? 7 : n);
  } else if (starts(c, "capbtn:", &a)) {
    launcher_capture_key(m, (int)std::strtol(a, nullptr, 10));
  } else if (starts(c, "cappad:", &a)) {
    int button = 0, alternate = 0;
    if (std::sscanf(a, "%d,%d", &button, &alternate) >= 1) {
      launcher_capture_pad(m, button);
      // Set after the capture starts, so this choice is the one that stands. Only an alternate of
      // exactly 1 picks column 1; "cappad:4" leaves column 0.
      m->capture_column = alternate == 1 ? 1 : 0;
    }
  } else if (starts(c, "caphk:", &a)) {
    launcher_capture_host_shortcut(m, (int)std::strtol(a, nullptr, 10));
  } else if (starts(c, "capassist:", &a)) {
    int index = 0, pad = 0;
    // Unlike "cappad:", both numbers are required.
    if (std::sscanf(a, "%d,%d", &index, &pad) == 2) launcher_capture_assist_binding(m, index, pad != 0);
  } else if (starts(c, "padbutton:", &a)) {
    pad_button((int)std::strtol(a, nullptr, 10));
  } else if (starts(c, "padaxis:", &a)) {
    pad_axis(a);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Takes an SDL keycode, not a scancode, and queues a full press and release so the key is not left
// held.
void script_push_key(LauncherWindow* w, int k) {
  push_key_event(w, (SDL_Keycode)k, true);
  push_key_event(w, (SDL_Keycode)k, false);
}

int run_script_command(ScriptContext* ctx, const char* c) {
  const char* a = nullptr;
  LauncherWindow* w = ctx->window;
  if (starts(c, "size:", &a)) {
    int width = 0, height = 0;
    // An attached window keeps its size, and a malformed or non-positive size is ignored.
    if (w && !w->attached && std::sscanf(a, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
      SDL_SetWindowSize(w->window, width, height);
      // Refreshes the metrics at once, since "shot:" takes its width and height from the window
      // record.
      launcher_window_update_metrics(w);
    }
  } else if (starts(c, "click:", &a)) {
    click(w, a);
  } else if (starts(c, "key:", &a)) {
    key(w, a);
  } else if (starts(c, "text:", &a)) {
    type_text(w, a);
  } else if (starts(c, "wait:", &a)) {
    *ctx->wait = (int)std::strtol(a, nullptr, 10);
  } else if (starts(c, "shot:", &a)) {
    // Without a window the size is 0 x 0, which the screenshot refuses. A failed shot does not
    // stop the script.
    launcher_script_screenshot(a, w ? w->pixel_width : 0, w ? w->pixel_height : 0);
  } else if (std::strcmp(c, "quit") == 0) {
    return kScriptClose;
  } else {
    int result = kScriptDone;
    // Whatever model_command does not know is reported below and counts as done, so a misspelt
    // command does not end the script.
    if (ctx->model && model_command(ctx, c, &result)) return result;
    std::fprintf(stderr, "[dbg] unknown command: %s\n", c);
  }
  return kScriptDone;
}
