/*
 * Plays a timed script on an SDL virtual gamepad and checks which modal screens open and close in
 * answer. The main loop's step attaches the pad once, then runs one of two frame scripts, chosen
 * by whether the title has its own pad binding; the script holds a chord and sets g.mode to the
 * screen it expects. While a screen is up, its pump step plays a second script, counted in pumps,
 * that lets go, navigates once and presses South to close. Both halves share g: the pumps record
 * what opened and the frame scripts judge it later.
 */
#include "host/ui/selftest.h"

#include <SDL3/SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include "host/base/game_descriptor.h"
#include "host/base/host_paths.h"
#include "host/config/host_config.h"
#include "host/loop/host_input.h"
#include "host/loop/host_state.h"
#include "host/ui/modal.h"

namespace {

// SDL gamepad button numbers.
constexpr int kSouth = 0, kBack = 4, kRightStick = 8, kRightShoulder = 10, kDpadDown = 12, kDpadLeft = 13;
constexpr int kButtons = 15, kAxes = 6;

enum Mode { kNone = 0, kMenu = 1, kRewind = 2, kOrdinary = 4 };

struct Selftest {
  bool read = false;
  long start = -1;
  SDL_JoystickID id = 0;
  SDL_Joystick* joy = nullptr;
  bool attach_tried = false;
  bool failed = false;
  int mode = kNone;
  unsigned opened = 0; /* bit 0 menu, bit 1 rewind */
  int menu_count = 0, rewind_count = 0;
  bool guard = false;
  bool have_frame = false;
  uint32_t last_frame = 0;
  uint32_t browser_pumps = 0;
} g;

// Kept outside Selftest, so the reset in selftest_pad_detach leaves the source installed.
uint16_t (*g_latched)(void) = nullptr;

// Recorded twice: g.failed is cleared on detach, while the host's flag stays set.
void fail() {
  g.failed = true;
  g_host.selftest_failed = true;
}

// Read once until a detach. Unset or empty gives -1, which switches the test off; base 0 also
// takes hexadecimal, so 0x10 starts at frame 16.
void read_vars() {
  if (g.read) return;
  g.read = true;
  const char* v = host_env("OVERLAY_SELFTEST_PAD");
  g.start = v && *v ? strtol(v, nullptr, 0) : -1;
}

bool pad_binding_title() {
  const GameDescriptor* d = host_descriptor();
  return d && d->save_menu_pad;
}

// Codes 1 to 99 are a button number plus one, 100 to 999 one direction of an axis, and 1000 up a
// mask of buttons held together. So 5 presses button 4, 103 pushes axis 1 to its positive end, and
// 2040 (1000 + 16 + 1024) holds buttons 4 and 10. Zero or less presses nothing.
void press_binding(int32_t code) {
  if (code >= 1 && code <= 99) {
    selftest_pad_button(code - 1, true);
  } else if (code >= 1000) {
    const uint32_t mask = (uint32_t)(code - 1000);
    for (int b = 0; b < kButtons; b++)
      if (mask & (1u << b)) selftest_pad_button(b, true);
  } else if (code >= 100 && g.joy) {
    SDL_SetJoystickVirtualAxis(g.joy, (code - 100) / 2, (code & 1) ? 32767 : -32768);
  }
}

// r counts frames from the start frame: Select+R goes down at 0 and is checked at 5, the title's
// binding goes down at 12, and the verdict falls at 35. Frames 1 to 4 keep the chord held; the
// remaining ones release everything.
void binding_frame(long r) {
  if (r >= 1 && r <= 4) return;
  if (r == 0) {
    g.mode = kOrdinary;
    selftest_pad_button(kBack, true);
    selftest_pad_button(kRightShoulder, true);
    return;
  }
  // Both buttons must show in port 1's latched word, and no menu may be up.
  if (r == 5) {
    const uint16_t latched = g_latched ? g_latched() : 0;
    const bool bad = save_menu_is_open() || (latched & (SNES_SELECT | SNES_R)) != (SNES_SELECT | SNES_R);
    if (bad) fail();
    fprintf(stderr, "[state_menu_pad_selftest] ordinary Select+R %s\n",
            bad ? "FAIL" : "reached the guest without opening a menu");
    g.mode = kNone;
    selftest_pad_release_all();
    return;
  }
  const bool expect_rewind = getenv("STATE_MENU_PAD_EXPECT_REWIND") != nullptr;
  const int32_t code = g_host_settings.save_state_menu_pad;
  if (r == 12) {
    g.mode = expect_rewind ? kRewind : kMenu;
    press_binding(code);
    return;
  }
  // A positive code must have opened the menu with the guard seen and no rewind; a code of zero
  // must have opened neither. When rewind is expected, it must have come up exactly once and the
  // menu not at all.
  if (r == 35) {
    const bool menu = g.menu_count > 0;
    bool bad;
    if (!expect_rewind)
      bad = (code > 0) != menu || g.rewind_count > 0 || (code > 0 && !g.guard);
    else
      bad = menu || g.rewind_count != 1;
    if (bad) fail();
    fprintf(stderr, "[state_menu_pad_selftest] actual modals save=%d rewind=%d\n", g.menu_count, g.rewind_count);
    fprintf(stderr, "[state_menu_pad_selftest] binding=%d %s: opened=%d held-navigation-guard=%d\n", (int)code,
            bad ? "FAIL" : "PASS", menu ? 1 : 0, g.guard ? 1 : 0);
    g.mode = kNone;
  }
  selftest_pad_release_all();
}

void gesture_frame(long r, uint32_t f) {
  // A chord stays down over the next frame number too: the counter moves on
  // at the end of the pass that read the field's input, so a press made on
  // that pass reaches only the next field's input.
  if (r == 1 || r == 61) return;
  if (r == 0) {
    fprintf(stderr, "[overlay_selftest_pad] frame %u: holding Select+R on the pad\n", f);
    g.mode = kMenu;
    selftest_pad_button(kBack, true);
    selftest_pad_button(kRightShoulder, true);
    return;
  }
  if (r == 60) {
    fprintf(stderr, "[overlay_selftest_pad] frame %u: holding Select+R3 on the pad\n", f);
    g.mode = kRewind;
    selftest_pad_button(kBack, true);
    selftest_pad_button(kRightStick, true);
    return;
  }
  // Both bits must be set by now: a g.opened of 1 means the rewind never came up, 2 that the
  // browser never did.
  if (r == 120) {
    const char* verdict;
    if ((g.opened & 3u) == 3u) {
      verdict = g.failed ? "FAIL" : "ok: browser and rewind both opened and closed from the pad";
    } else {
      fprintf(stderr, "[overlay_selftest_pad] FAIL: %s never opened from the pad gesture\n",
              (g.opened & 1u) ? "rewind" : "the save-state browser");
      fail();
      verdict = "FAIL";
    }
    fprintf(stderr, "[overlay_selftest_pad] %s\n", verdict);
    g.mode = kNone;
  }
  selftest_pad_release_all();
}

void close_screen(bool rewind) {
  if (rewind) {
    const RewindOps* rw = rewind_ops();
    if (rw->cancel) rw->cancel();
  } else {
    const SaveMenuOps* m = save_menu_ops();
    if (m->close) m->close();
  }
}

// The pump script; rewind tells which screen is up.
void pump(uint32_t n, bool rewind) {
  if (!g.joy || g.mode == kNone) return;
  // Select+R belongs to the game here, so a screen coming up is itself the failure. It is closed
  // on the spot because the closing script below is not reached in this mode.
  if (g.mode == kOrdinary) {
    fprintf(stderr, "[state_menu_pad_selftest] FAIL: ordinary Select+R opened the menu\n");
    fail();
    close_screen(rewind);
    return;
  }
  if (n == 0) {
    // Counted by the screen that actually came up, so a gesture that opens
    // the wrong one does not pass for the right one.
    g.opened |= rewind ? 2u : 1u;
    (rewind ? g.rewind_count : g.menu_count)++;
  }
  // The binding is still held at this pump, as the release comes at pump 2: the menu has to stay
  // open under it.
  if (n == 1 && pad_binding_title()) g.guard = save_menu_is_open();
  // Follows the screen the script expects, not the one that came up.
  const int nav = g.mode == kMenu ? kDpadDown : kDpadLeft;
  // Navigation is down from pump 6 to 9 and South from 14; a screen still up at 40 is a failure
  // and is closed through its ops.
  switch (n) {
    case 2: selftest_pad_release_all(); break;
    case 6: selftest_pad_button(nav, true); break;
    case 9: selftest_pad_button(nav, false); break;
    case 14: selftest_pad_button(kSouth, true); break;
    case 40:
      fprintf(stderr, "[overlay_selftest_pad] FAIL: %s did not close from the pad within 40 pumps\n",
              g.mode == kMenu ? "save-state browser" : "rewind");
      fail();
      close_screen(rewind);
      break;
    default: break;
  }
}

}  // namespace

extern "C" bool selftest_pad_attach(void) {
  read_vars();
  // A repeated call attaches no second pad, and a switched-off test returns false without counting
  // as a failure.
  if (g.start < 0 || g.joy) return g.joy != nullptr;
  SDL_VirtualJoystickDesc d;
  SDL_INIT_INTERFACE(&d);
  d.type = SDL_JOYSTICK_TYPE_GAMEPAD;
  d.naxes = kAxes;
  d.nbuttons = kButtons;
  d.name = "quillon self-test pad";
  const bool ready = SDL_WasInit(SDL_INIT_JOYSTICK) || SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  g.id = ready ? SDL_AttachVirtualJoystick(&d) : 0;
  if (g.id) {
    g.joy = SDL_OpenJoystick(g.id);
    // A pad that cannot be opened is detached again, so g.id is nonzero only together with g.joy.
    if (!g.joy) {
      SDL_DetachVirtualJoystick(g.id);
      g.id = 0;
    }
  }
  fprintf(stderr, "[overlay_selftest_pad] virtual gamepad %s\n", g.joy ? "attached" : "FAILED to attach");
  if (!g.joy) {
    fail();
    return false;
  }
  pad_selftest_set(true, g.id);
  return true;
}

// The reset also clears read and attach_tried, so a later loop step reads the variable and
// attaches afresh.
extern "C" void selftest_pad_detach(void) {
  if (g.joy) {
    pad_selftest_set(false, 0);
    SDL_CloseJoystick(g.joy);
    SDL_DetachVirtualJoystick(g.id);
  }
  g = Selftest{};
}

extern "C" bool selftest_pad_present(void) { return g.joy != nullptr; }
extern "C" bool selftest_pad_failed(void) { return g.failed; }

extern "C" void selftest_pad_button(int button, bool down) {
  if (g.joy && button >= 0 && button < kButtons) SDL_SetJoystickVirtualButton(g.joy, button, down);
}

extern "C" void selftest_pad_release_all(void) {
  if (!g.joy) return;
  for (int b = 0; b < kButtons; b++) SDL_SetJoystickVirtualButton(g.joy, b, false);
  for (int a = 0; a < kAxes; a++) SDL_SetJoystickVirtualAxis(g.joy, a, 0);
}

extern "C" void selftest_pad_frame(uint32_t f) {
  read_vars();
  // Reset ahead of the early returns, so the first browser pump after any main-loop step is number
  // 0.
  g.browser_pumps = 0;
  if (!g.joy || g.start < 0) return;
  // The loop can pass several times over one frame number: act once.
  if (g.have_frame && f == g.last_frame) return;
  g.have_frame = true;
  g.last_frame = f;
  // Signed, so frames before the start give a negative r and match no step of the script.
  const long r = (long)f - g.start;
  if (pad_binding_title())
    binding_frame(r);
  else
    gesture_frame(r, f);
}

extern "C" void selftest_pad_pump(uint32_t n) { pump(n, rewind_is_active() && !save_menu_is_open()); }

extern "C" void selftest_pad_latched_source_set(uint16_t (*port1)(void)) { g_latched = port1; }

extern "C" void selftest_pad_loop_step(uint32_t frame) {
  // Marked before the attempt: a failed attach is reported once and not retried on later frames.
  if (!g.attach_tried) {
    g.attach_tried = true;
    if (selftest_pad_attach()) gamepads_reassign();
  }
  selftest_pad_frame(frame);
}

extern "C" void selftest_pad_browser_step(void) {
  if (save_menu_is_open()) pump(g.browser_pumps++, false);
}

// The strip's count starts at 1 and pump's at 0, so 1 becomes 0; a count of 0 is taken as the
// first pump too.
extern "C" void selftest_pad_rewind_step(uint32_t pumps) { pump(pumps ? pumps - 1 : 0, true); }
