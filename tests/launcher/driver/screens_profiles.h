// The driver's profiles for the last screens: "snes-generation" (the SNES
// title with local generation offered and no prepare callback, so the
// first-run wizard opens without an image) and "psx-covers" (a PlayStation
// host whose disc reads as SLUS-00001, with its cover pictures in the
// working folder's "covers/SLUS-00001"), "psx-cover-fetch" (that disc
// with a cover address template and no gallery), "psx-players" (that disc
// and four players), "psx-cards" (that disc, its card images' blocks read
// from their directory frames); the panel "player_strip" (the player tabs and the
// multitap switch); and the panel "game_panel", the
// game panel alone in a column, and "wizard", the setup wizard alone over
// the frame's background.
#pragma once

#include <string>

#include "tests/launcher/fakes/fake_hosts.h"

// False when the profile is none of these.
bool screens_driver_profile(const std::string& profile, FakeHost& host);
