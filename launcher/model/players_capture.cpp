// The binding capture state machine: a key or pad capture for one button or
// assist control, "Map All Bindings", the host shortcut and camera key
// captures, and where a captured input lands in the model. The captures
// exclude one another: starting one ends the others.
#include <cstring>

#include "launcher/model/players.h"

namespace {

// "Map All Bindings": the button index of each step.
constexpr int kAutoMapOrder[LAUNCHER_AUTO_MAP_STEPS] = {0,  1,  2,  3,  16, 17, 18, 19, 6,  5,  7,  4,
                                                        20, 21, 22, 23, 8,  9,  10, 11, 14, 15, 12, 13};

// Brings the selected player into range before it indexes the binding tables: -1 becomes 0, and a
// number past the end becomes the last player.
int selected(const LauncherModel* m) {
  const int p = m->selected_player;
  return p < 0 ? 0 : p >= LAUNCHER_MAX_PLAYERS ? LAUNCHER_MAX_PLAYERS - 1 : p;
}

// False when there is no system or no id, so a true answer also proves that m->system may be
// dereferenced.
bool profile_is(const LauncherModel* m, const char* id) {
  return m->system && m->system->id && std::strcmp(m->system->id, id) == 0;
}

// The mask covers controls 0 to 31, and a mask of 4 locks control 2. The range test also keeps the
// shift defined; from 32 on, only assist_all_locked can lock a control.
bool assist_locked(const LauncherModel* m, int i) {
  return m->assist_all_locked || (i >= 0 && i < 32 && (m->assist_lock_mask >> i) & 1u);
}

bool assist_in_range(const LauncherModel* m, int i) { return i >= 0 && i < m->host_shortcut_count; }

// Clears the button and assist capture only; the "Map All Bindings" fields are left to the caller.
void end_binding_capture(LauncherModel* m) {
  m->capture_active = 0;
  m->capture_pad = 0;
  m->capture_assist = 0;
}

// Starts a key capture for a button, or returns false with the model untouched. Without a system
// 12 buttons are assumed, so two extra buttons allow indexes 0 to 13, within the
// LAUNCHER_MAX_BUTTONS limit.
bool begin(LauncherModel* m, int button, int column) {
  const long buttons = (long)(m->system ? m->system->button_count : 12) + m->extra_button_count;
  const long limit = buttons > LAUNCHER_MAX_BUTTONS ? LAUNCHER_MAX_BUTTONS : buttons;
  if (button < 0 || button >= limit) return false;
  m->capture_shortcut = 0;
  m->capture_hotkey = 0;
  m->capture_active = 1;
  m->capture_button = button;
  // Any column other than 1 counts as 0.
  m->capture_column = column == 1 ? 1 : 0;
  m->capture_mouse_allowed = 1;
  m->capture_pad = 0;
  m->capture_assist = 0;
  return true;
}

bool capture_pad(LauncherModel* m, int button) {
  if (!begin(m, button, 0)) return false;
  // Must follow begin, which clears this flag.
  m->capture_pad = 1;
  return true;
}

}  // namespace

extern "C" {

void launcher_begin_capture(LauncherModel* m, int button, int column) {
  if (m) begin(m, button, column);
}

void launcher_capture_key(LauncherModel* m, int button) {
  if (m) begin(m, button, 0);
}

void launcher_capture_pad(LauncherModel* m, int button) {
  if (m) capture_pad(m, button);
}

// Step 4 gives button 16, for example, and step 24 gives -1.
int launcher_auto_map_button(int step) {
  return step >= 0 && step < LAUNCHER_AUTO_MAP_STEPS ? kAutoMapOrder[step] : -1;
}

void launcher_start_auto_map(LauncherModel* m) {
  if (!m) return;
  // Limited to psx, and to ps2 with its pad option flag. The flag is read only after profile_is
  // has confirmed that a system exists.
  if (!profile_is(m, "psx") && !(profile_is(m, "ps2") && m->system->pad_option_flag)) return;
  m->capture_map_all = 1;
  m->capture_wait_release = 0;
  m->capture_auto_map_step = 0;
  // Step 0 captures button 0, the first entry of kAutoMapOrder.
  if (launcher_player_has_chosen_pad(m))
    capture_pad(m, 0);
  else
    begin(m, 0, 0);
}

// Moves "Map All Bindings" on by one button, to be called after an input has been stored. Past
// step 23 it clears the run and the capture together.
void launcher_auto_map_step(LauncherModel* m) {
  if (!m || !m->capture_map_all) return;
  const int step = m->capture_auto_map_step + 1;
  if (step >= LAUNCHER_AUTO_MAP_STEPS) {
    m->capture_map_all = 0;
    m->capture_wait_release = 0;
    m->capture_auto_map_step = 0;
    m->capture_active = 0;
    m->capture_pad = 0;
    return;
  }
  m->capture_auto_map_step = step;
  const int button = kAutoMapOrder[step];
  // Asked again at each step, so a change of the player's device during the run switches between
  // pad and key capture.
  if (launcher_player_has_chosen_pad(m)) {
    capture_pad(m, button);
    // Set for pad steps only; key steps clear it.
    m->capture_wait_release = 1;
  } else {
    begin(m, button, 0);
    m->capture_wait_release = 0;
  }
}

void launcher_capture_assist_binding(LauncherModel* m, int i, bool pad) {
  if (!m || !assist_in_range(m, i)) return;
  // A lock bars a new key but not a new pad binding.
  if (!pad && assist_locked(m, i)) return;
  m->capture_shortcut = 0;
  m->capture_hotkey = 0;
  m->capture_active = 1;
  m->capture_assist = 1;
  m->capture_mouse_allowed = 1;
  m->capture_pad = pad ? 1 : 0;
  // Holds a control index here, not a button; capture_assist tells the store functions which of
  // the two it is.
  m->capture_button = i;
  m->capture_column = 0;
}

// Writes the code but leaves the capture active; launcher_auto_map_step or launcher_cancel_capture
// moves it on or ends it. A pad capture ignores keys.
void launcher_store_captured_key(LauncherModel* m, int32_t code) {
  if (!m || !m->capture_active || m->capture_pad) return;
  const int i = m->capture_button;
  if (m->capture_assist) {
    if (assist_in_range(m, i) && !assist_locked(m, i)) m->settings.assist_keys[i] = code;
    return;
  }
  // The player is read when the input arrives, not when the capture began, so the button is
  // checked against that player's count.
  const int p = selected(m);
  if (i >= 0 && i < launcher_button_count(m, p)) m->settings.key_bindings[p][i] = code;
}

void launcher_store_captured_pad(LauncherModel* m, int32_t code) {
  if (!m || !m->capture_active || !m->capture_pad) return;
  const int i = m->capture_button;
  if (m->capture_assist) {
    // Clearing a locked control stores -1, because initialisation treats 0 as unset and would
    // bring the default back.
    if (assist_in_range(m, i)) m->settings.assist_pads[i] = code == 0 && assist_locked(m, i) ? -1 : code;
    return;
  }
  const int p = selected(m);
  if (i >= 0 && i < launcher_button_count(m, p)) m->settings.pad_bindings[p][i] = code;
}

int32_t launcher_encode_pad_input(const LauncherModel* m, int action, int button) {
  // Bit 31 of a chord would push 1000 + mask past the i32 code; SDL's
  // gamepads have 26 buttons, so no real button is refused.
  if (button < 0 || button >= 31) return 0;
  const bool combo = m && m->combo_index >= 0 && action == m->combo_index;
  // Plain codes are shifted by one so that 0 can mean nothing: button 3 gives 4. For the combo
  // action the same button gives 1000 + 8 = 1008.
  const int64_t code = combo ? LAUNCHER_PAD_CHORD_BASE + ((int64_t)1 << button) : (int64_t)button + 1;
  return (int32_t)code;
}

// Locked controls keep their keys, but every pad binding is reset, including a -1 stored for a
// locked control.
void launcher_reset_assist_controls(LauncherModel* m) {
  if (!m) return;
  if (!m->assist_all_locked)
    for (int i = 0; i < m->host_shortcut_count && i < LAUNCHER_ASSIST_CONTROLS; ++i)
      if (!assist_locked(m, i)) m->settings.assist_keys[i] = m->host_shortcut_default_keys[i];
  std::memcpy(m->settings.assist_pads, m->host_shortcut_default_pads, sizeof m->settings.assist_pads);
}

// Also abandons a "Map All Bindings" run; host shortcut and camera key captures have end functions
// of their own.
void launcher_cancel_capture(LauncherModel* m) {
  if (!m) return;
  end_binding_capture(m);
  m->capture_map_all = 0;
  m->capture_wait_release = 0;
  m->capture_auto_map_step = 0;
}

// An index out of range is refused before anything is cleared, so a capture in progress goes on.
void launcher_capture_host_shortcut(LauncherModel* m, int i) {
  if (!m || i < 0 || i >= LAUNCHER_HOTKEYS) return;
  end_binding_capture(m);
  m->capture_hotkey = 0;
  m->capture_shortcut = 1;
  m->capture_shortcut_index = i;
}

void launcher_end_host_shortcut_capture(LauncherModel* m) {
  if (m) m->capture_shortcut = 0;
}

// Mirrors the host shortcut capture, with each clearing the other's flag so that only one is
// listening.
void launcher_capture_hotkey(LauncherModel* m, int i) {
  if (!m || i < 0 || i >= LAUNCHER_CAMERA_KEYS) return;
  end_binding_capture(m);
  m->capture_shortcut = 0;
  m->capture_hotkey = 1;
  m->capture_hotkey_index = i;
}

void launcher_end_hotkey_capture(LauncherModel* m) {
  if (m) m->capture_hotkey = 0;
}

}  // extern "C"
