// save-menu-e2e-host: host-test driven as a user drives the save-state menu,
// through the virtual-pad self-test's SDL gamepad (QUILLON_OVERLAY_SELFTEST_PAD
// set attaches it; its own frame script is not run here). Field 30 holds
// Select+R; in the menu the pad moves down twice to the third slot, saves
// (X) and closes (B, twice: a session's first close only asks the peers to
// resume); field 60 holds Select+R again and loads (A). The window is read
// back before the swap as <name>.png in the working folder: "menu" as the
// menu opens, "menu_saved" after the save, "before_load" for field 61 and
// "after_close_<n>" for the first field after the menu's n-th close.
//
// Built with SAVE_MENU_E2E_SESSION this executable defines the netplay
// session interface itself: a session runs, this peer hosts it, the pause
// is granted and settled at once and lasts until the resume request, and
// every request is accepted. Each call is logged as "[session] <call>".
#include <SDL3/SDL.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "gpu/presenter/presenter.h"
#include "host/loop/host_input.h"
#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "host/loop/host_test_setup.h"
#include "host/ui/modal.h"
#include "host/ui/save_menu.h"
#include "host/ui/selftest.h"
#include "runtime/console/ppu/png_writer.h"
#include "tests/gpu/gl_fixture.h"

#ifdef SAVE_MENU_E2E_SESSION
#include "launcher/record/netplay.h"

namespace {
int g_pause_active = 0;
int logged(const char* call, int answer) {
  fprintf(stderr, "[session] %s\n", call);
  return answer;
}
}  // namespace

extern "C" {
int netplay_session_active(void) { return 1; }
int netplay_is_host(void) { return 1; }
int netplay_request_menu_pause(void) { return g_pause_active = 1, logged("pause", 1); }
int netplay_menu_pause_active(void) { return g_pause_active; }
int netplay_pause_settled(void) { return 1; }
void netplay_share_menu_slot(int32_t slot) { fprintf(stderr, "[session] share %d\n", (int)slot); }
int netplay_request_save_state(int32_t slot) { return fprintf(stderr, "[session] save %d\n", (int)slot), 1; }
int netplay_request_load_state(int32_t slot) { return fprintf(stderr, "[session] load %d\n", (int)slot), 1; }
int netplay_request_menu_resume(void) { return g_pause_active = 0, logged("resume", 1); }
void netplay_note_stall(const char*, uint32_t) {}
}
#endif

namespace {

// SDL gamepad buttons, by the console pad's layout: South is B, East A,
// North X.
constexpr int kSouth = 0, kEast = 1, kNorth = 3, kBack = 4, kRightShoulder = 10, kDpadDown = 12;

// Buttons the self-test pad holds from a field (the loop's frame number)
// or from a pump of the n-th opening of the menu (counted from 0), until
// the next row of the same table. A pass that opens the menu runs no
// field, so one frame number can come twice: the rows are idempotent.
struct PadRow {
  uint32_t at;
  std::vector<int> buttons;
};
const PadRow kFields[] = {{30, {kBack, kRightShoulder}}, {31, {}}, {60, {kBack, kRightShoulder}}, {61, {}}};
const PadRow kFirstMenu[] = {{3, {kDpadDown}}, {4, {}}, {5, {kDpadDown}}, {6, {}}, {8, {kNorth}},
                             {9, {}},          {12, {kSouth}}, {13, {}}, {14, {kSouth}}, {15, {}}};
const PadRow kSecondMenu[] = {{3, {kEast}}, {4, {}}};
struct ReadRow {
  uint32_t opening, pump;
  const char* name;
};
const ReadRow kReads[] = {{1, 2, "menu"}, {1, 11, "menu_saved"}};

std::string g_read_next;  // the next present is read back under this name
bool g_pad_tried = false;
uint32_t g_opening = 0, g_pump = 0, g_closes = 0, g_closes_seen = 0;
void (*g_menu_pad)(uint32_t, uint64_t) = nullptr;

void hold(const PadRow* rows, size_t count, uint32_t at) {
  for (size_t i = 0; i < count; i++) {
    if (rows[i].at != at) continue;
    selftest_pad_release_all();
    for (int b : rows[i].buttons) selftest_pad_button(b, true);
  }
}

// The main loop's self-test step: the pad attaches at the first call (as
// the self-test's own step does), then the field table; a field after a
// close is read back.
void loop_step(uint32_t frame) {
  if (!g_pad_tried) {
    g_pad_tried = true;
    if (selftest_pad_attach()) gamepads_reassign();
  }
  hold(kFields, sizeof kFields / sizeof kFields[0], frame);
  if (frame == 60) g_read_next = "before_load";
  if (g_closes != g_closes_seen) {
    g_closes_seen = g_closes;
    g_read_next = "after_close_" + std::to_string(g_closes);
  }
}

// The menu's pad handler, with the pump tables after it: a press made
// here is seen by the next pump, after SDL's next event poll.
void menu_pad(uint32_t word, uint64_t ticks) {
  const bool was_open = state_menu_is_open();
  g_menu_pad(word, ticks);
  if (!was_open) {
    if (state_menu_is_open()) g_opening++, g_pump = 0;
    return;
  }
  if (!state_menu_is_open()) {
    g_closes++;
    return;
  }
  if (g_opening == 1) hold(kFirstMenu, sizeof kFirstMenu / sizeof kFirstMenu[0], g_pump);
  if (g_opening == 2) hold(kSecondMenu, sizeof kSecondMenu / sizeof kSecondMenu[0], g_pump);
  // The menu over the frozen game draws only when something may have
  // changed: an exposed window makes the next pump draw it, as it stands.
  for (const ReadRow& r : kReads) {
    if (r.opening != g_opening || r.pump != g_pump) continue;
    g_read_next = r.name;
    SDL_Event exposed = {};
    exposed.type = SDL_EVENT_WINDOW_EXPOSED;
    SDL_PushEvent(&exposed);
  }
  g_pump++;
}

// The window as drawn, before the swap shows it.
void swap(SDL_Window* window) {
  if (!g_read_next.empty()) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    const std::vector<uint32_t> rows = gl_test_read_back(w, h);
    const std::string path = g_read_next + ".png";
    const bool ok = w > 0 && h > 0 && png_write_xrgb32(path.c_str(), rows.data(), (size_t)w * 4, w, h) == 0;
    fprintf(stderr, "[save_menu_e2e] %s %s (%dx%d)\n", ok ? "read back" : "FAILED to read back", path.c_str(), w, h);
    g_read_next.clear();
  }
  SDL_GL_SwapWindow(window);
}

}  // namespace

int main(int argc, char** argv) {
  static const GameDescriptor descriptor = host_test_setup();
  HostLoopOps loop = *host_runtime_loop_ops();
  loop.selftest_step = loop_step;
  host_loop_ops_set(&loop);
  SaveMenuOps menu = *save_menu_ops();
  g_menu_pad = menu.pad;
  menu.pad = menu_pad;
  save_menu_ops_set(&menu);
  gl_presenter_swap_set(swap);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
