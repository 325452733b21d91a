// Host configurations the launcher tests start from: the SNES title as the
// bridge describes it, none, and the other consoles' shapes (PlayStation-,
// N64- and Wii-like) with their hooks recording what they were asked.
#pragma once

#include <string>
#include <vector>

#include "launcher/record/launcher_model.h"
#include "tests/launcher/fakes/fake_mod_provider.h"
#include "tests/launcher/fakes/fake_netplay.h"

struct FakeGameImages {
  std::vector<GameImageEntry> entries;
  std::vector<std::string> set_calls;
  LauncherGameImageProvider provider{};
  FakeGameImages();
  void add(const char* name, const std::string& path, bool required, bool primary, int32_t state = 1);
};

struct FakeHost {
  LauncherHostConfig config{};
  uint8_t sha256[32] = {};
  FakeNetplay netplay;
  FakeGameImages images;
  FakeModProvider mods;
  LauncherDiscRow discs[2] = {};
  std::vector<std::string> log;  // hooks called, in order
  const LauncherHostConfig* get() { return &config; }
};

// The title of host-test as the bridge fills it: "SUPER NINTENDO", two
// players and the expected digests of the given image (none when empty).
void fake_host_snes(FakeHost& host, const std::string& rom_path = "");
// No host at all: launcher_model_init's host argument is null.
inline const LauncherHostConfig* fake_host_none() { return nullptr; }
// A disc console: pad types, BIOS hooks, two discs with an SBI hook, host
// memory cards, a netplay service, a game-image provider and mods.
void fake_host_playstation(FakeHost& host);
// A cartridge console with four controller-pak ports.
void fake_host_n64(FakeHost& host);
// A console whose bindings the host edits, with extra buttons.
void fake_host_wii(FakeHost& host);
