// The lobby pages' netplay scenarios of launcher-driver.
#pragma once

#include <string>

#include "tests/launcher/fakes/fake_hosts.h"

// "lobbies": three lobbies (the second locked and of kind 1), players
// online and a server chat with a line of the account "acct-troll" (the
// test blocks it). False for any other name.
bool apply_lobby_scenario(FakeHost& host, const std::string& scenario);
