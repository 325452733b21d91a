// The driver's rich profiles of the other consoles and their panels: a
// PlayStation-like host with a save-import source of two saves and two
// discs, an N64-like host with two Transfer Pak ports.
#pragma once

#include <string>

#include "tests/launcher/fakes/fake_hosts.h"

// False when the profile is none of these.
bool media_driver_profile(const std::string& profile, FakeHost& host);
// Prints the save-import service's log ("save-import CALL"), one per line.
void media_driver_report();
