/*
 * Fills the fake netplay service with a named lobby state before a launcher run, then plays test
 * input into the running window. Setup writes members, rows, mods and chat into the host's fake
 * and hands its function table to the host config. The frame step runs later, from the driver's
 * frame hook, and is steered by two environment variables and by a flag that the guest setup
 * leaves behind.
 */
#include "tests/launcher/driver/lobby_scenarios.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "launcher/shell/window.h"

namespace {

// Set by the room-guest setup and read on each frame; nothing here clears it, so it holds for the
// whole process.
bool g_guest_mods = false;
int g_frame = 0;

// Returns the reference add_member gave, so the caller can set further fields, as the host's seat
// does with is_host.
NetplayMember& seat(FakeNetplay& n, int32_t at, const char* name, const char* country, bool local) {
  NetplayMember& m = n.add_member(at, name, true, local);
  std::snprintf(m.country, sizeof m.country, "%s", country);
  return m;
}

void push_mouse(LauncherWindow* w, Uint32 type, float x, float y) {
  // The GUI reads the real pointer while no button is down: move it too.
  if (w && w->window) SDL_WarpMouseInWindow(w->window, x, y);
  SDL_Event e{};
  e.type = type;
  const SDL_WindowID id = w && w->window ? SDL_GetWindowID(w->window) : 0;
  if (type == SDL_EVENT_MOUSE_MOTION) {
    e.motion.windowID = id;
    e.motion.x = x;
    e.motion.y = y;
    // Motions report the left button as held, even the first one, which comes before the
    // button-down event.
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.down = type == SDL_EVENT_MOUSE_BUTTON_DOWN;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

}  // namespace

void lobby_scenario_frame(LauncherModel* model, LauncherWindow* window) {
  if (g_guest_mods && model) model->netplay_front.room_flags[1] = 1;
  // The menu bar's "Settings", once: the play footer that draws the bar is
  // not this driver's.
  static bool settings_asked = false;
  const char* settings = std::getenv("KVT_TEST_ROOM_SETTINGS");
  if (settings && settings[0] == '1' && model && !settings_asked) {
    settings_asked = true;
    model->netplay_front.room_flags[0] = 1;
  }
  const char* drag = std::getenv("KVT_TEST_DRAG");
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Returning before the counter moves means only frames with four readable numbers count towards
  // the drag.
  if (!drag || std::sscanf(drag, "%f,%f,%f,%f", &x0, &y0, &x1, &y1) != 4) return;
  // The 40th counted frame is step 0 (move to the start), the 41st presses, the 42nd to 48th move
  // and the 49th releases.
  const int step = ++g_frame - 40;
  if (step < 0 || step > 10) return;
  if (step == 0) push_mouse(window, SDL_EVENT_MOUSE_MOTION, x0, y0);
  else if (step == 1) push_mouse(window, SDL_EVENT_MOUSE_BUTTON_DOWN, x0, y0);
  else if (step < 9) {
    // Runs from 1/7 at step 2 to 1 at step 8: a drag from x 100 to 310 moves to 130 first and
    // reaches 310 before the release.
    const float f = (float)(step - 1) / 7.0f;
    push_mouse(window, SDL_EVENT_MOUSE_MOTION, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f);
  } else if (step == 9) {
    push_mouse(window, SDL_EVENT_MOUSE_BUTTON_UP, x1, y1);
  }
}

bool apply_lobby_scenario(FakeHost& host, const std::string& scenario) {
  FakeNetplay& n = host.netplay;
  if (scenario == "room-host" || scenario == "room-guest") {
    const bool hosting = scenario == "room-host";
    n.script_lobby();
    n.server_url = "";
    n.room_in_lobby = 1;
    n.room_host = hosting;
    // Three of the host's four seats get filled, leaving seat 3 as the drop target; the guest's
    // room is full.
    n.lobby_size = hosting ? 4 : 2;
    seat(n, 0, hosting ? "Ada" : "Hosta", "US", hosting).is_host = 1;
    seat(n, 1, hosting ? "Bo" : "Ada", "JP", !hosting);
    if (hosting) seat(n, 2, "Cy", "FR", false);
    if (!hosting) {
      n.add_lobby_mod("fake.pkg", "Fake Mod", true);
      n.add_lobby_mod("remote.pkg", "Remote Mod", false);
      n.missing_mods = 1;
      // One entry for each mod added above, indexed by the download callback.
      n.mod_progress = {-1, -1};
      // A started download reports half of it done.
      n.set(62, +[](void* u, int32_t i) -> int32_t {
        FakeNetplay* f = static_cast<FakeNetplay*>(u);
        f->note("download_lobby_mod(" + std::to_string(i) + ")");
        // An index out of range is still logged and answered with 0, but changes no progress.
        if (i >= 0 && i < (int32_t)f->mod_progress.size()) f->mod_progress[(size_t)i] = 50;
        return 0;
      });
      g_guest_mods = true;
    }
    host.config.netplay_service = n.table();
    return true;
  }
  // Nothing has been changed yet for an unknown name, so the driver can go on to its other
  // scenarios.
  if (scenario != "lobbies") return false;
  n.script_lobby();
  n.server_url = "";
  n.sign_in = 2;
  n.account = "Ada";
  NetplayLobbyInfo& first = n.add_lobby_row("lan:127.0.0.1:7790", "Morning Race", 1, 4);
  std::snprintf(first.country, sizeof first.country, "%s", "US");
  first.latency_ms = 42;
  NetplayLobbyInfo& open = n.add_lobby_row("lobby-open", "Open Table", 3, 8);
  std::snprintf(open.country, sizeof open.country, "%s", "FR");
  open.spectators_allowed = 1;
  open.spectator_limit = 2;
  // Keep this row last: the driver test clicks one row above the last Join button to reach
  // lobby-open.
  NetplayLobbyInfo& locked = n.add_lobby_row("lobby-linked", "Linked Duel", 2, 4);
  locked.kind = 1;
  locked.needs_password = 1;
  std::snprintf(locked.country, sizeof locked.country, "%s", "JP");
  n.add_online("Ada", "acct-ada", true);
  n.add_online("Bo", "acct-bo").in_lobby = 1;
  n.add_online("Troll", "acct-troll");
  n.add_chat(n.server_lines, "Bo", "acct-bo", "anyone for a race?");
  n.add_chat(n.server_lines, "Troll", "acct-troll", "troll words");
  host.config.netplay_service = n.table();
  return true;
}
