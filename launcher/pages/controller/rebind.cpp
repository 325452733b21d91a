// Binding capture: the next key, mouse button, pad button or stick half
// becomes the binding the capture waits for; modifier keys alone and small
// stick movements do not count. Escape, or the pad's B held, cancels;
// Backspace unbinds; a capture nobody answers ends by itself.
#include "launcher/pages/controller/rebind.h"

#include <SDL3/SDL.h>

#include <bit>
#include <cstring>

#include "input/model.h"
#include "launcher/model/players.h"
#include "launcher/ui/binding_names.h"
#include "launcher/ui/input_ops.h"

namespace {

// Turns SDL events into bindings while a capture runs. The event handler snapshots the model into
// a Capture, deals with Escape, Backspace, camera keys and host shortcuts itself, and passes the
// rest to the key, assist or pad target, which stores the input through the model or the input ops
// and then ends or advances the capture. The per-frame tick shares g_hold with the pad target and
// cancels on a long hold of B or on a timeout. Both must run on the same clock, since event
// timestamps are compared with the tick's time.
constexpr int kStickDeadband = 19999;

// The pad's cancel gesture: B held down. Its press binds B only when it
// is let go before the hold counts.
struct HeldCancel {
  bool held = false;
  // Only a release from this same pad ends the hold, so letting go of B on a second pad changes
  // nothing.
  uint32_t pad = 0;
  uint64_t since = 0;
};
HeldCancel g_hold;

// The capture the clock runs for, and since when.
struct Waiting {
  // The value of capture_key at the last tick; 0 when no capture was running.
  uint64_t capture = 0;
  uint64_t since = 0;
};
Waiting g_waiting;

// Ends all three kinds of capture without asking which one runs, and drops the hold so that a
// later release of B binds nothing.
void cancel_all(LauncherModel* m) {
  launcher_cancel_capture(m);
  launcher_end_host_shortcut_capture(m);
  launcher_end_hotkey_capture(m);
  g_hold = HeldCancel{};
}

// Which capture runs: a new one starts the clock again.
uint64_t capture_key(const LauncherModel* m) {
  if (!m->capture_active && !m->capture_shortcut && !m->capture_hotkey) return 0;
  // Packs the capture's flags and indices into separate bit fields, with bit 0 set so that a
  // running capture is never 0. An active pad capture of button 5 in column 1, with all else zero,
  // gives 1 + 2 + 4 + 0x100 + 0x50000 = 0x50107.
  return 1ull | (uint64_t)(m->capture_active != 0) << 1 | (uint64_t)(m->capture_pad != 0) << 2 |
         (uint64_t)(m->capture_shortcut != 0) << 3 | (uint64_t)(m->capture_hotkey != 0) << 4 |
         (uint64_t)(uint8_t)m->capture_column << 8 | (uint64_t)(uint16_t)m->capture_button << 16 |
         (uint64_t)(uint16_t)m->capture_shortcut_index << 32 | (uint64_t)(uint16_t)m->capture_hotkey_index << 48;
}

struct Capture {
  LauncherModel* m;
  const LauncherInputOps* ops;
  int player;  // 1-based
  int index;
  int column;
  bool psx;
  bool n64;
  bool two_columns;
  bool editor;  // the host's binding editor on a title that is not PlayStation
};

bool id_is(const LauncherModel* m, const char* id) {
  return m->system && m->system->id && std::strcmp(m->system->id, id) == 0;
}

bool id_is_nocase(const LauncherModel* m, const char* id) {
  return m->system && m->system->id && equals_nocase(m->system->id, id);
}

// The systems whose pad capture needs a chosen gamepad.
bool needs_chosen_pad(const LauncherModel* m) {
  return id_is(m, "psx") || id_is_nocase(m, "wii") || id_is_nocase(m, "nintendowii") ||
         id_is_nocase(m, "gamecube") || id_is_nocase(m, "gcn") || id_is(m, "n64") || id_is(m, "gba");
}

// In a map-all run the capture moves on to its next step instead of ending, so targets call this
// only after something was stored or cleared.
void finish(const Capture& c) {
  if (c.m->capture_map_all)
    launcher_auto_map_step(c.m);
  else
    launcher_cancel_capture(c.m);
}

// Picks the one store that owns this binding. The order matters: assist and editor captures go
// through the model even on a title that would also match n64 or two_columns.
void store_key(const Capture& c, int32_t code) {
  if (c.m->capture_assist || c.editor) {
    launcher_store_captured_key(c.m, code);
    if (c.m->capture_assist) c.ops->set_psx_shortcut_key(c.m, c.index, code);
  } else if (c.n64) {
    c.ops->set_n64_bind(c.m, c.player, c.index, c.column, 1, code);
  } else if (c.two_columns) {
    c.ops->set_keyboard_key_bind(c.m, c.player, c.index, c.column, code);
  } else {
    c.ops->set_key_bind(c.m, c.player, c.index, code);
  }
}

void clear_key(const Capture& c) {
  if (c.m->capture_assist || c.editor) {
    launcher_store_captured_key(c.m, 0);
    if (c.m->capture_assist) c.ops->set_psx_shortcut_key(c.m, c.index, 0);
  } else if (c.n64) {
    // The N64 binding is cleared with kind 0 and code -1, where the other key stores take a plain
    // 0.
    c.ops->set_n64_bind(c.m, c.player, c.index, c.column, 0, -1);
  } else if (c.two_columns) {
    c.ops->set_keyboard_key_bind(c.m, c.player, c.index, c.column, 0);
  } else {
    c.ops->set_key_bind(c.m, c.player, c.index, 0);
  }
}

void clear_pad(const Capture& c) {
  if (c.m->capture_assist || c.editor)
    launcher_store_captured_pad(c.m, 0);
  else
    c.ops->set_pad_bind_slot(c.m, c.player, c.index, c.column, INPUT_PAD_NONE, 0, 0);
}

bool mouse_button(const Capture& c, const SDL_MouseButtonEvent& e) {
  // Each refusal here still returns true: the click is consumed, nothing is bound and the capture
  // keeps waiting.
  if (!c.two_columns && !c.m->mouse_buttons_bindable) return true;
  if (!c.m->capture_mouse_allowed) return true;
  if (c.m->mouse_buttons_bindable && e.which == SDL_TOUCH_MOUSEID) return true;
  if (e.button < 1 || e.button > 5) return true;
  // Mouse buttons share the number space of the key codes, from 513 for button 1 to 517 for button
  // 5.
  const int32_t code = 512 + e.button;
  if (c.m->capture_assist) {
    launcher_store_captured_key(c.m, code);
    c.ops->set_psx_shortcut_key(c.m, c.index, code);
  } else if (c.two_columns) {
    c.ops->set_keyboard_key_bind(c.m, c.player, c.index, c.column, code);
  } else {
    c.ops->set_key_bind(c.m, c.player, c.index, code);
  }
  finish(c);
  return true;
}

bool key_target(const Capture& c, const SDL_Event& e) {
  if (e.type == SDL_EVENT_KEY_DOWN) {
    // Without this, one key held down would fill several steps of a map-all run through its
    // repeats.
    if (c.m->capture_map_all && e.key.repeat) return true;
    store_key(c, (int32_t)e.key.scancode);
    finish(c);
    return true;
  }
  if (e.type == SDL_EVENT_MOUSE_BUTTON_DOWN) return mouse_button(c, e.button);
  return true;
}

// A pad input for an assist control: any gamepad counts; a chord needs
// buttons held together.
bool assist_target(const Capture& c, const SDL_Event& e) {
  int64_t code = 0;
  if (e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) {
    const int b = e.gbutton.button;
    uint64_t mask = c.ops->gamepad_button_mask((uint32_t)e.gbutton.which);
    // The pressed button is added in case the polled mask does not hold it yet; the limit of 32
    // keeps the shift in range.
    if (b < 32) mask |= 1ull << b;
    if (std::popcount(mask) > 1) {
      code = LAUNCHER_PAD_CHORD_BASE + (int64_t)mask;
    } else {
      // Select alone is ignored except for the combo control itself, which leaves it free to be
      // held as the first half of a chord.
      if (std::strcmp(pad_button_short_name(b), "select") == 0 && c.index != c.m->combo_index) return true;
      code = launcher_encode_pad_input(c.m, c.index, b);
    }
  } else if (e.type == SDL_EVENT_GAMEPAD_AXIS_MOTION) {
    if (e.gaxis.value >= -kStickDeadband && e.gaxis.value <= kStickDeadband) return true;
    // Two codes per axis, negative half first: axis 1 gives 102 when pushed negative and 103 when
    // pushed positive.
    code = 100 + 2 * (int64_t)e.gaxis.axis + (e.gaxis.value > 0 ? 1 : 0);
  } else {
    return true;
  }
  // A code that does not fit binds nothing; the capture goes on.
  if (code <= 0 || code > INT32_MAX) return true;
  launcher_store_captured_pad(c.m, (int32_t)code);
  launcher_cancel_capture(c.m);
  return true;
}

bool is_gamepad_event(const SDL_Event& e) {
  return e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN || e.type == SDL_EVENT_GAMEPAD_BUTTON_UP ||
         e.type == SDL_EVENT_GAMEPAD_AXIS_MOTION;
}

uint32_t gamepad_of(const SDL_Event& e) {
  return (uint32_t)(e.type == SDL_EVENT_GAMEPAD_AXIS_MOTION ? e.gaxis.which : e.gbutton.which);
}

// While waiting for release the event only tells whether the pad is idle.
void release_wait(const Capture& c, uint32_t pad) {
  // The button that armed the capture may still be down; nothing binds until the whole pad reports
  // idle.
  if (c.ops->gamepad_is_idle(pad)) c.m->capture_wait_release = 0;
}

bool bind_button(const Capture& c, int b) {
  if (c.psx) {
    const bool direction = b >= SDL_GAMEPAD_BUTTON_DPAD_UP && b <= SDL_GAMEPAD_BUTTON_DPAD_RIGHT;
    // PlayStation controls 0 to 3 are the directions and each takes only its own d-pad button, so
    // index 2 accepts d-pad left alone. The other controls refuse the d-pad.
    if (c.index >= 0 && c.index <= 3 ? b != SDL_GAMEPAD_BUTTON_DPAD_UP + c.index : direction) return true;
  }
  // The editor's codes start at 1 because clear_pad stores 0 for unbound; SDL button 0 becomes 1.
  if (c.editor)
    launcher_store_captured_pad(c.m, b + 1);
  else
    c.ops->set_pad_bind_slot(c.m, c.player, c.index, c.column, INPUT_PAD_BUTTON, b, 0);
  finish(c);
  return true;
}

bool pad_button_target(const Capture& c, const SDL_Event& e) {
  if (!is_gamepad_event(e)) return true;
  const uint32_t pad = gamepad_of(e);
  const int32_t slot = launcher_player_gamepad_slot(c.m);
  constexpr int kCancel = SDL_GAMEPAD_BUTTON_EAST;
  // Slots are the pad's id plus 1, with 0 for no chosen pad. The sum is done in 64 bits so that
  // the largest id cannot wrap round to 0.
  if ((slot != 0 && (int64_t)pad + 1 != slot) || (slot == 0 && needs_chosen_pad(c.m))) {
    // Another pad binds nothing, but the one that drives the launcher may
    // have armed the capture: its B held cancels as the player's does.
    const bool cancel = e.type != SDL_EVENT_GAMEPAD_AXIS_MOTION && e.gbutton.button == kCancel;
    if (cancel && e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) g_hold = HeldCancel{true, pad, e.gbutton.timestamp};
    else if (cancel && g_hold.held && pad == g_hold.pad) g_hold = HeldCancel{};
    return true;
  }
  // Must come before the general release branch below, which would swallow the event and leave B
  // impossible to bind.
  if (e.type == SDL_EVENT_GAMEPAD_BUTTON_UP && g_hold.held && e.gbutton.button == kCancel && pad == g_hold.pad) {
    g_hold = HeldCancel{};
    return bind_button(c, kCancel);  // let go before the hold counted
  }
  if (e.type == SDL_EVENT_GAMEPAD_BUTTON_UP || c.m->capture_wait_release) {
    if (c.m->capture_wait_release) release_wait(c, pad);
    return true;
  }
  if (e.type == SDL_EVENT_GAMEPAD_BUTTON_DOWN) {
    // B is not bound on its press, since it may turn out to be a cancel; the release or the tick
    // decides.
    if (e.gbutton.button == kCancel) {
      g_hold = HeldCancel{true, pad, e.gbutton.timestamp};
      return true;
    }
    return bind_button(c, e.gbutton.button);
  }
  const int axis = e.gaxis.axis;
  // The smallest stick value that counts is 20000 in either direction, so drift and light touches
  // bind nothing.
  if (e.gaxis.value >= -kStickDeadband && e.gaxis.value <= kStickDeadband) return true;
  // Axes 0 to 3 are the sticks, kept for PlayStation controls 16 to 23; the triggers, axes 4 and
  // 5, pass for other controls too.
  if (c.psx && axis <= 3 && !(c.index >= 16 && c.index <= 23)) return true;
  const int sign = e.gaxis.value < 0 ? -1 : 1;
  if (c.editor)
    launcher_store_captured_pad(c.m, 100 + 2 * axis + (sign > 0 ? 1 : 0));
  else
    c.ops->set_pad_bind_slot(c.m, c.player, c.index, c.column, INPUT_PAD_AXIS, axis, sign);
  finish(c);
  return true;
}

}  // namespace

// Returns false only for a null argument or when no capture runs. While one does, even an input
// that binds nothing is consumed.
extern "C" bool launcher_handle_rebind_event(LauncherModel* m, const SDL_Event* event) {
  if (!m || !event) return false;
  const bool binding = m->capture_active, shortcut = m->capture_shortcut, camera = m->capture_hotkey;
  if (!binding && !shortcut && !camera) return false;
  const SDL_Event& e = *event;
  // Clamped to 0 to 7 before it becomes the 1-based player, so -1 gives player 1 and 12 gives
  // player 8.
  const int selected = m->selected_player < 0 ? 0 : m->selected_player > 7 ? 7 : m->selected_player;
  const Capture c{m,
                  launcher_input_ops(),
                  selected + 1,
                  m->capture_button,
                  m->capture_column,
                  id_is(m, "psx"),
                  id_is(m, "n64"),
                  m->system && m->system->binding_columns == 2,
                  m->host_managed_binds && !id_is(m, "psx")};
  if (e.type == SDL_EVENT_KEY_DOWN) {
    // Tested before any target sees the key, so Escape cannot be bound by any of the captures.
    if (e.key.key == SDLK_ESCAPE) {
      cancel_all(m);
      return true;
    }
    if (e.key.key == SDLK_BACKSPACE && !e.key.repeat) {
      if (camera) {
        c.ops->set_nes_camera_key(m, m->capture_hotkey_index, 0);
        launcher_end_hotkey_capture(m);
      } else if (shortcut) {
        c.ops->set_hotkey(m, m->capture_shortcut_index, 0, 0);
        launcher_end_host_shortcut_capture(m);
      } else {
        if (m->capture_pad)
          clear_pad(c);
        else
          clear_key(c);
        finish(c);
      }
      return true;
    }
    if (camera) {
      c.ops->set_nes_camera_key(m, m->capture_hotkey_index, (int32_t)e.key.scancode);
      launcher_end_hotkey_capture(m);
      return true;
    }
    if (shortcut && !binding) {
      const int sc = (int)e.key.scancode;
      // The modifier is not lost: it arrives in the mod field of the next ordinary key, so Ctrl
      // then F5 is stored as one shortcut.
      if (sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI) return true;  // a modifier alone: keep waiting
      c.ops->set_hotkey(m, m->capture_shortcut_index, (uint32_t)e.key.key, (uint32_t)e.key.mod);
      launcher_end_host_shortcut_capture(m);
      return true;
    }
  } else if (camera || !binding) {
    return true;
  }
  if (!m->capture_pad) return key_target(c, e);
  if (m->capture_assist) return assist_target(c, e);
  return pad_button_target(c, e);
}

extern "C" void launcher_rebind_tick(LauncherModel* m, uint64_t now_ns) {
  if (!m) return;
  const uint64_t key = capture_key(m);
  // A hold has meaning only during a pad capture; one left over would cancel or bind in the next
  // capture.
  if (key == 0 || !m->capture_pad || !m->capture_active) g_hold = HeldCancel{};
  if (key != g_waiting.capture) g_waiting = Waiting{key, now_ns};
  if (key == 0) return;
  // The first comparison guards the unsigned subtraction, which would wrap to a huge time if the
  // press were stamped later than now_ns. B pressed at 5.0 s cancels on the first tick at or after
  // 6.0 s.
  const bool held_out = g_hold.held && now_ns >= g_hold.since && now_ns - g_hold.since >= LAUNCHER_CAPTURE_HOLD_NS;
  if (held_out || now_ns - g_waiting.since >= LAUNCHER_CAPTURE_TIMEOUT_NS) {
    cancel_all(m);
    // Forgetting the key gives the same control a full new wait when it is captured again.
    g_waiting = Waiting{};
  }
}
