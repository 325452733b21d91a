// The lobby pages' netplay scenarios of launcher-driver.
#pragma once

#include <string>

#include "tests/launcher/fakes/fake_hosts.h"

// "lobbies": three lobbies (the third locked and of kind 1), players
// online and a server chat with a line of the account "acct-troll" (the
// test blocks it); "room-host": a 4-seat lobby this player hosts (seats
// 0..2 taken, 3 open); "room-guest": this player a guest lacking one mod,
// with "Lobby Mods" open as the menu bar's "View Mods" opens it. False for
// any other name.
bool apply_lobby_scenario(FakeHost& host, const std::string& scenario);

struct LauncherModel;
struct LauncherWindow;
// Each frame before the GUI frame: the room-guest scenario keeps "Lobby
// Mods" asked for, and KVT_TEST_DRAG="x0,y0,x1,y1" pushes a mouse drag
// from the first point to the second (button down, motions, button up,
// one step a frame) from the 40th frame on; KVT_TEST_ROOM_SETTINGS=1 asks
// for "Lobby Settings" once, as the menu bar's "Settings" does.
void lobby_scenario_frame(LauncherModel* model, LauncherWindow* window);
