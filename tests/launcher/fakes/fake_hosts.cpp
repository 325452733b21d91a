/*
 * Builds the host configurations that launcher tests start from. Each fake_host function resets
 * host.config and then fills in what its console offers, so calling a second one replaces the
 * first. The configuration points into the FakeHost itself for digests, discs, providers and hook
 * data, so that object must stay in place while the launcher uses it. Hooks given its address
 * append what they were asked to its log.
 */
#include "tests/launcher/fakes/fake_hosts.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/checksum/checksum.h"

namespace {

FakeHost* host_of(void* user) { return static_cast<FakeHost*>(user); }

bool bios_hook(void* user, const char* path, const char*, void* record) {
  host_of(user)->log.push_back(std::string("bios ") + path);
  // The first byte of the record is set before the verdict, so a refused path fills it too. The
  // verdict needs only "good" somewhere in the path, folder names included.
  static_cast<uint8_t*>(record)[0] = 1;
  return std::strstr(path, "good") != nullptr;
}

int32_t sbi_hook(void* user, const char* image, const char* sbi, char*, size_t, char* error, size_t error_size) {
  host_of(user)->log.push_back(std::string("sbi ") + image + " " + sbi);
  // This hook puts its text in the error buffer although it returns 0.
  std::snprintf(error, error_size, "SBI attached.");
  return 0;
}

bool card_hook(const char*, void* record) {
  // A local picture of the record's start: two 32-bit numbers, then 15 bytes of block use. The
  // caller's buffer must be at least that large. Only formatted and blocks 0 and 3 are written;
  // the rest keeps the caller's values.
  struct Usage {
    int32_t formatted, spare;
    uint8_t used[15];
  };
  Usage* u = static_cast<Usage*>(record);
  u->formatted = 1;
  u->used[0] = u->used[3] = 1;
  return true;
}

bool pak_hook(const char*, const char*, void*) { return true; }

const char* const kExtraButtons[] = {"Nunchuk Shake", "Tilt", "Swing", "Twist"};

}  // namespace

FakeGameImages::FakeGameImages() {
  provider.user = this;
  provider.count = [](void* u) { return (int32_t) static_cast<FakeGameImages*>(u)->entries.size(); };
  provider.get = [](void* u, int32_t i, GameImageEntry* e) -> int32_t {
    auto* self = static_cast<FakeGameImages*>(u);
    // The sign is checked before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (i < 0 || (size_t)i >= self->entries.size()) return 0;
    *e = self->entries[(size_t)i];
    return 1;
  };
  provider.set = [](void* u, int32_t i, const char* path) -> int32_t {
    // The new path is recorded but not applied, so get keeps returning the old entry.
    static_cast<FakeGameImages*>(u)->set_calls.push_back(std::to_string(i) + " " + path);
    return 1;
  };
  provider.last_error = [](void*) -> const char* { return ""; };
}

void FakeGameImages::add(const char* name, const std::string& path, bool required, bool primary, int32_t state) {
  GameImageEntry e{};
  std::snprintf(e.name, sizeof e.name, "%s", name);
  std::snprintf(e.path, sizeof e.path, "%s", path.c_str());
  e.required = required;
  e.primary = primary;
  e.state = state;
  entries.push_back(e);
}

void fake_host_snes(FakeHost& host, const std::string& rom_path) {
  LauncherHostConfig& c = host.config;
  c = LauncherHostConfig{};
  c.title = "Host Test";
  c.subtitle = "(USA)";
  c.platform_name = "SUPER NINTENDO";
  c.player_limit = 2;
  c.frame_blend_offered = 1;
  c.identity_note = "Use the image the test built.";
  // Without an image the expected digests stay as the reset left them.
  if (rom_path.empty()) return;
  std::ifstream f(rom_path, std::ios::binary);
  std::vector<uint8_t> rom((std::istreambuf_iterator<char>(f)), {});
  // The digest is kept in the host because the configuration stores only a pointer to it; a local
  // array would be gone on return. A file that cannot be opened gives the digests of zero bytes.
  sha256_digest(rom.data(), rom.size(), host.sha256);
  c.expected_crc32 = crc32_buffer(rom.data(), rom.size());
  c.expected_crc32_applies = 1;
  c.expected_sha256 = host.sha256;
  c.expected_sha256_count = 1;
}

void fake_host_playstation(FakeHost& host) {
  LauncherHostConfig& c = host.config;
  c = LauncherHostConfig{};
  c.title = "Disc Game";
  c.platform_name = "PLAYSTATION";
  c.media_word = "Disc";
  c.player_limit = 8;
  c.pad_type_offered = 1;
  c.pad_types_from_profile = 1;
  c.negcon_offered = 1;
  c.bios_required = 1;
  c.bios_user_hook = bios_hook;
  c.bios_user_data = &host;
  c.host_user = &host;
  c.sbi_hook = sbi_hook;
  // The rows are stored in the host for the same reason, and disc_count must match how many are
  // filled.
  host.discs[0] = LauncherDiscRow{1, "Disc 1", "disc1.cue"};
  host.discs[1] = LauncherDiscRow{2, "Disc 2", "disc2.cue"};
  c.disc_slots = host.discs;
  c.disc_count = 2;
  c.card_inspect_hook = card_hook;
  c.netplay_requested = 1;
  c.netplay_service = host.netplay.table();
  c.game_image_provider = &host.images.provider;
  c.mod_provider = &host.mods.table;
  c.ps1_mouse_offered = 1;
  c.guncon_offered = 1;
}

void fake_host_n64(FakeHost& host) {
  LauncherHostConfig& c = host.config;
  c = LauncherHostConfig{};
  c.title = "Cartridge Game";
  c.platform_name = "NINTENDO 64";
  c.player_limit = 4;
  c.pak_port_count = 4;
  c.pak_describe_hook = pak_hook;
}

void fake_host_wii(FakeHost& host) {
  LauncherHostConfig& c = host.config;
  c = LauncherHostConfig{};
  c.title = "Channel Game";
  c.platform_name = "NINTENDO WII";
  c.media_word = "Game";
  c.binding_editor_offered = 1;
  c.binding_tables_hidden = 1;
  c.extra_button_names = kExtraButtons;
  // Must equal the number of names in kExtraButtons, as the pointer alone carries no length.
  c.extra_button_count = 4;
}
