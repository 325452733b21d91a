// The keyboard-profile status line and the profile-name cache.
#include "launcher/ui/kb_profile_status.h"

#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/input_ops.h"

namespace {

constexpr double kShownSeconds = 3.0;

// ImGui::GetTime needs a current context, so without one the clock stands at 0.
double gui_clock() { return ImGui::GetCurrentContext() ? ImGui::GetTime() : 0.0; }

KbProfileClockFn g_clock = gui_clock;
KbProfileStatus g_status;
// No 0-based player equals -1, so the first refresh cannot mistake the empty chosen name for one
// to keep.
KbProfileCache g_cache = [] {
  KbProfileCache c{};
  c.player = -1;
  return c;
}();

template <size_t N>
void set(char (&out)[N], const char* text) {
  launcher_copy_text(out, N, text);
}

const char* status_text(int kind) {
  switch (kind) {
    case 1: return "Not a profile name.";
    case 2: return "Default is built in. It cannot be replaced, renamed or deleted.";
    case 3: return "A profile of that name exists.";
    case 4: return "That profile is no longer in the folder.";
    case 5: return "That file holds no keys; keys unchanged.";
    default: return "The profile could not be read or written.";
  }
}

}  // namespace

extern "C" {

void kb_profile_clock_set(KbProfileClockFn clock) { g_clock = clock ? clock : gui_clock; }
KbProfileStatus* kb_profile_status(void) { return &g_status; }
KbProfileCache* kb_profile_cache(void) { return &g_cache; }

// Failures mark the cache stale too, since a refused or failed operation can mean the folder no
// longer matches the cached names.
void kb_profile_status_set(int kind, const char* action, const char* name) {
  g_status.error = kind != 0;
  // Only a store failure asks for the store's reason. The other kinds get an empty string, which
  // makes the test below fall back to status_text.
  const char* failure = kind == KEYBOARD_PROFILE_FAILED ? keyboard_profile_failure() : "";
  if (kind == 0)
    std::snprintf(g_status.text, sizeof g_status.text, "%s: %s", action ? action : "", name ? name : "");
  else
    set(g_status.text, failure[0] ? failure : status_text(kind));
  // A text set at clock 10.0 shows while the clock is below 13.0. A later call replaces both text
  // and expiry.
  g_status.expiry = g_clock() + kShownSeconds;
  g_cache.stale = 1;
}

void kb_profile_load_result_set(int loaded) {
  g_status.load_result = loaded;
  g_status.load_expiry = g_clock() + kShownSeconds;
}

const char* kb_profile_status_line(bool* warn) {
  if (warn) *warn = g_status.error != 0;
  return g_status.text[0] && g_clock() < g_status.expiry ? g_status.text : nullptr;
}

// Before any load both result and expiry are 0, so warn reads true but no line is returned.
const char* kb_profile_load_line(bool* warn) {
  if (warn) *warn = g_status.load_result == 0;
  if (!(g_clock() < g_status.load_expiry)) return nullptr;
  return g_status.load_result ? "Input Profile Loaded!" : "Not a keybinds profile; keys unchanged.";
}

// The result points into the cache's names and carries the listed spelling; the next refresh
// overwrites it.
const char* kb_profile_cache_find(const char* name) {
  for (int i = 0; i < g_cache.count; ++i)
    if (equals_nocase(g_cache.names[i], name)) return g_cache.names[i];
  return nullptr;
}

void kb_profile_cache_refresh(const LauncherModel* model, int player) {
  const LauncherInputOps* ops = launcher_input_ops();
  int n = ops->list_keyboard_profiles(model, g_cache.names, KB_PROFILE_CACHE_NAMES);
  // The count is held to 0..64, so a negative result or one above the capacity cannot send the
  // search past the array.
  g_cache.count = n < 0 ? 0 : n > KB_PROFILE_CACHE_NAMES ? KB_PROFILE_CACHE_NAMES : n;
  char current[KEYBOARD_PROFILE_NAME_SIZE] = "";
  // The cache counts players from 0 and the input layer from 1, hence player + 1 here and for the
  // hash.
  ops->current_keyboard_profile_name(model, player + 1, current, sizeof current);
  current[sizeof current - 1] = 0;
  set(g_cache.current, current);
  // The choice survives only for the same player and while still listed. This must run after the
  // names are refilled and before g_cache.player is overwritten below.
  const char* listed = g_cache.player == player ? kb_profile_cache_find(g_cache.chosen) : nullptr;
  if (listed) {
    char keep[KEYBOARD_PROFILE_NAME_SIZE];
    set(keep, listed);
    set(g_cache.chosen, keep);
  } else {
    set(g_cache.chosen, current[0] ? current : "Default");
  }
  g_cache.player = player;
  g_cache.hash = ops->keyboard_binds_hash(model, player + 1);
  g_cache.stale = 0;
}

void kb_profile_reset_for_test(void) {
  g_status = KbProfileStatus{};
  g_cache = KbProfileCache{};
  g_cache.player = -1;
  g_clock = gui_clock;
}

}  // extern "C"
