// libFuzzer target: the input is a bind file. The first byte picks the
// reader (keybinds.ini, config.ini [KeyMap], a one-key rewrite whose
// section, key and value come from the next bytes, config.ini's SNES pad
// lists and controller profiles, an input.ini of the pad binds store, the
// PlayStation keybinds.ini, the N64 input.cfg, the NES keybinds.ini, a
// Vezirez settings.ini, a Game Boy runtime_prefs.ini or a keyboard profile);
// whatever is read, the
// stores stay in range, labels stay terminated and a rewrite leaves whole
// lines.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed files there.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input/gb_prefs.h"
#include "input/host_keybinds.h"
#include "input/hotkeys.h"
#include "input/ini_edit.h"
#include "input/keyboard_profiles.h"
#include "input/model.h"
#include "input/n64_cfg.h"
#include "input/nes_keybinds.h"
#include "input/pad_binds.h"
#include "input/psx_keybinds.h"
#include "input/snes_pads.h"
#include "input/vezirez.h"
#include "launcher/record/launcher_model.h"
#include "tests/scratch_folders.h"

namespace {

// Replaces whatever the previous input left under this name. Binary mode keeps NUL, CR and LF
// bytes as the fuzzer made them.
void write_file(const std::string& path, const void* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  // One seed for each reader, in the order of the selector byte, 0 to 10. The explicit length 1 is
  // needed for the first: without it the string would end at its NUL and the selector would be
  // lost. Keeping the byte in a literal of its own also stops a hex escape from taking in letters
  // that follow it.
  const std::string seeds[] = {
      std::string("\x00", 1) + "[player1]\nA = x\nstart = enter\nselect = mouse3\n[player5]\n[Player2]\nb=Q\n",
      std::string("\x01", 1) + "[KeyMap]\npause = none # x\nTurbo = F3\nRewind = Ctrl+F8\n[Other]\nReset=R\n",
      std::string("\x02", 1) + "KeyMap\nPause\nQ\n  [keymap] ; c\r\n# Pause = P\r\n\r\n[B]\n",
      std::string("\x03", 1) + "[GamepadMap]\nControls = A, , lb # c\nControlsP8=R2,L2,,,,,,,,,,,,x\n"
                                "[Controller.0300ab]\n;Name = x\nName = Pad\nDeadzone = 400\nControls = B\n",
      std::string("\x04", 1) + "; c\n[controller]\nx = 1\n[mapping]\nup = dpdown, a\n[mapping.ABC]\ndeadzone = 900\n"
                                "name_custom = 2\nsquare = none\n[gamepads]\nabc = Pad\n",
      std::string("\x05", 1) + "[player1]\nsquare = Z, X\ntriangle = mouse2\n[player2b]\ncross = lmb\n[player9]\n",
      std::string("\x06", 1) + "# c\nkb.Z.0=key:4\npad.A.1=axis-:3\npad.A.0=joybtn:7\nkb.L.2=none\n",
      std::string("\x07", 1) + "[player1]\na = Q\n[zapper]\nmouse = YES\n[camera]\nlook_up = W\n[Player2]\n",
      std::string("\x08", 1) + "[input.p1]\n  key.Up = 5\npad.A = axis:1:-\npad.B = button:x\n[input.p9]\n",
      std::string("\x09", 1) + "keyboard.up.0 = key:29\nkeyboard.a.1=none\nkeyboard.b.0=key:999\n",
      std::string("\x0a", 1) + "[player2]\nup = W, E\nfire = nosuch\n[player1\njump=X\n",
  };
  int n = 0;
  for (const std::string& s : seeds) write_file(std::string(dir) + "/seed" + std::to_string(n++), s.data(), s.size());
}

// Takes the bytes up to the next newline and moves p past it; at the end of the input it gives an
// empty string. After three calls on "KeyMap\nPause\nQ\n[B]\n", p stands at "[B]".
std::string take_line(const uint8_t*& p, const uint8_t* end) {
  std::string out;
  while (p < end && *p != '\n') out.push_back((char)*p++);
  if (p < end) ++p;
  return out;
}

const SystemDescriptor kPsx = [] {
  SystemDescriptor d{};
  d.id = "psx";
  d.button_count = 24;
  return d;
}();
const SystemDescriptor kSnes = [] {
  SystemDescriptor d{};
  d.id = "snes";
  d.button_count = 12;
  return d;
}();

// Taking the array by reference keeps its dimensions, so sizeof label is the full label size. A
// label without a NUL inside that size would be read past its end by string functions.
bool terminated_labels(const char (&labels)[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE]) {
  for (const auto& player : labels)
    for (const auto& label : player)
      if (std::memchr(label, 0, sizeof label) == nullptr) return false;
  return true;
}

std::string g_dir;

}  // namespace

// Each input runs one reader on a file made from the bytes after the first. A broken rule ends in
// std::abort, which libFuzzer reports as a crash together with the input. The stores are global,
// so the cases that use one reset it before loading; otherwise a crash could depend on earlier
// inputs and not repeat from the saved one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  std::string& dir = g_dir;
  if (!seeded) {
    seeded = true;
    write_seeds();
    // Made once and shared by all calls, each of which overwrites the same bind.ini.
    dir = scratch_folders::make("/tmp/quillon_bind_fuzz_XXXXXX");
    if (dir.empty()) std::abort();
    // libFuzzer writes its own progress and crash reports to stderr, so they stay visible.
    std::FILE* out = std::freopen("/dev/null", "w", stdout);  // the "[Keybinds]" lines
    (void)out;
  }
  // An empty input has no selector byte to read.
  if (size == 0) return 0;
  const std::string file = dir + "/bind.ini";
  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;
  // The remainder gives every byte value a reader, for example 14 picks case 3. Remainder 2 has no
  // case of its own and reaches the default, the one-key rewrite. A new reader needs a larger
  // divisor as well as a case.
  switch (data[0] % 11) {
    case 0: {
      write_file(file, p, (size_t)(end - p));
      host_keybinds_reset_for_test();
      host_keybinds_set_path(file.c_str());
      // Players count from 1 here, while the other stores below count from 0. A code may be 0 to
      // 517, except 512.
      for (int player = 1; player <= HOST_KEYBINDS_PLAYERS; ++player)
        for (int s = 0; s < HOST_KEYBINDS_SLOTS; ++s) {
          int32_t code = host_keybinds_slot(player, s);
          if (code < 0 || code > 517 || code == 512) std::abort();
        }
      break;
    }
    case 1: {
      write_file(file, p, (size_t)(end - p));
      static LauncherModel model;
      // The model is static and keeps the last input's values. Zeroing it also leaves every label
      // terminated, so a label without a NUL can only come from this load.
      std::memset(&model, 0, sizeof model);
      model.system = &kPsx;
      model.host_shortcut_count = 4;
      load_bindings(&model, file.c_str(), nullptr);
      for (const auto& label : model.hotkey_labels)
        if (std::memchr(label, 0, sizeof label) == nullptr) std::abort();
      break;
    }
    case 3: {
      write_file(file, p, (size_t)(end - p));
      static LauncherModel model;
      std::memset(&model, 0, sizeof model);
      model.system = &kSnes;
      model.player_slots = 8;
      load_bindings(&model, file.c_str(), nullptr);
      if (!terminated_labels(model.pad_labels)) std::abort();
      for (int player = 0; player < LAUNCHER_MAX_PLAYERS; ++player) {
        SnesControls list;
        snes_read_controls(player, list);
        for (const auto& entry : list)
          if (std::memchr(entry, 0, sizeof entry) == nullptr) std::abort();
      }
      // The same id as in the seed's [Controller.0300ab] section, so an input grown from that seed
      // has a profile to apply.
      std::strcpy(model.settings.gamepad_guid[0], "0300ab");
      model.settings.input_source[0] = LAUNCHER_SOURCE_GAMEPAD;
      snes_apply_controller_profile(&model, 1);
      // The file may hold any number, such as the seed's 400, but the setting must stay within 0
      // to 100.
      if (model.settings.dead_zone[0] < 0 || model.settings.dead_zone[0] > 100) std::abort();
      if (std::memchr(model.player_device_name[0], 0, sizeof model.player_device_name[0]) == nullptr) std::abort();
      break;
    }
    case 4: {
      write_file(file, p, (size_t)(end - p));
      const PadBindSpec* specs[] = {&gba_pad_spec, &psx_pad_spec, &snes_pad_spec, &n64_pad_spec};
      // data[1] does double duty: it picks the pad layout and is also the first byte of the file.
      // An input of one byte has no data[1] and takes the first layout.
      const PadBindSpec* spec = specs[(size > 1 ? data[1] : 0) % 4];
      pad_binds_reset_for_test();
      if (!pad_binds_load(spec, file.c_str())) std::abort();
      char key[40], name[64], text[64];
      // Runs until the store reports no device at index i, so an endless list would show up as a
      // timeout.
      for (int i = 0; pad_binds_device_at(spec, file.c_str(), i, key, sizeof key, name, sizeof name); i++) {
        const int dz = pad_binds_device_deadzone(spec, file.c_str(), key);
        if (dz < 0 || dz > 100) std::abort();
        for (int b = 0; b < spec->count; b++) {
          pad_binds_bind_text(spec, file.c_str(), key, b, text, sizeof text);
          if (std::memchr(text, 0, sizeof text) == nullptr) std::abort();
        }
      }
      // A rewrite reads back.
      pad_binds_remember_device(spec, file.c_str(), "fuzz", "Pad", 5);
      if (!pad_binds_reload(spec, file.c_str())) std::abort();
      // Only the range is checked here, not that the 5 written above comes back.
      const int dz = pad_binds_device_deadzone(spec, file.c_str(), "fuzz");
      if (dz < 0 || dz > 100) std::abort();
      break;
    }
    case 5: {
      write_file(file, p, (size_t)(end - p));
      psx_keybinds_reset_for_test();
      psx_keybinds_load(file.c_str());
      for (int player = 0; player < PSX_KEYBINDS_PLAYERS; ++player)
        for (int i = 0; i < PSX_KEYBINDS_INPUTS; ++i)
          for (int slot = 0; slot < 2; ++slot) {
            const int32_t code = psx_keybinds_key(player, i, slot);
            if (code < 0 || code > 517) std::abort();
          }
      // The answer is not used; the call is there to run the comparison on arbitrary text.
      psx_profile_file_matches(0, file.c_str());
      break;
    }
    case 6: {
      write_file(file, p, (size_t)(end - p));
      n64_cfg_reset_for_test();
      n64_cfg_reload(file.c_str());
      for (int device = 0; device < 2; ++device)
        for (int i = 0; i < N64_CFG_INPUTS; ++i)
          for (int slot = 0; slot < 2; ++slot) {
            // Starting at -1 makes the check below fail if the call leaves kind unset.
            int kind = -1, code = 0;
            n64_cfg_entry(file.c_str(), device, i, slot, &kind, &code);
            if (kind < 0 || kind > 7 || (kind == 0 && code != -1)) std::abort();
            char text[32];
            // The text is not checked; the call exercises the formatting with whatever kind and
            // code the file produced.
            n64_binding_text(kind, code, text, sizeof text);
          }
      break;
    }
    case 7: {
      write_file(file, p, (size_t)(end - p));
      nes_keybinds_reset_for_test();
      nes_keybinds_load(file.c_str());
      // Keys end at 511 here, not at 517 as in the PlayStation store.
      for (int player = 0; player < NES_KEYBINDS_PLAYERS; ++player)
        for (int b = 0; b < NES_KEYBINDS_BUTTONS; ++b)
          if (nes_keybinds_key(player, b) < 0 || nes_keybinds_key(player, b) > 511) std::abort();
      break;
    }
    case 8: {
      write_file(file, p, (size_t)(end - p));
      vezirez_reset_for_test();
      vezirez_settings_load(file.c_str());
      // No value is compared: the second load just has to get through the file that the rewrite
      // left.
      vezirez_set_key(file.c_str(), 0, 0, 4);  // a section rewrite reads back
      vezirez_settings_load(file.c_str());
      break;
    }
    case 9: {
      write_file(file, p, (size_t)(end - p));
      gb_prefs_reset_for_test();
      gb_prefs_load(file.c_str());
      // o numbers every button and slot as button * 2 + slot, so button 3, slot 1 is 7, and 7 / 2
      // and 7 % 2 lead back to it. The entry itself is skipped, and so is key 0, which may appear
      // any number of times.
      for (int b = 0; b < GB_BUTTONS; ++b)
        for (int s = 0; s < 2; ++s) {
          const int32_t k = gb_key(b, s);
          if (k < 0 || k > 511) std::abort();
          for (int o = 0; o < GB_BUTTONS * 2; ++o)
            if (k && o != b * 2 + s && gb_key(o / 2, o % 2) == k) std::abort();  // one key, one button
        }
      break;
    }
    case 10: {
      write_file(file, p, (size_t)(end - p));
      static const char* const kNames[3] = {"up", "fire", "jump"};
      // A small backend with 8 players, 3 named inputs and 2 keys for each, which is why keys
      // holds 3 * 2 = 6 codes. Its callbacks return only 0 and 7, both in range, so a code outside
      // 0 to 517 must come from the file reader.
      static const KeyboardProfileBackend kFuzz = {
          "fuzz", nullptr, nullptr, nullptr, 8, 3, 2, kNames,
          [](const KeyboardProfileBackend*, const char*, int, int, int) -> int32_t { return 0; },
          [](const KeyboardProfileBackend*, int, int, int) -> int32_t { return 7; },
          [](const KeyboardProfileBackend*, const char*, int, const int32_t*) {},
          nullptr, nullptr, nullptr, nullptr, nullptr};
      // Left unset, and looked at only after the reader has returned true.
      int32_t keys[6];
      for (int player = 0; player < 8; ++player)
        if (read_keyboard_profile_file(&kFuzz, player, file.c_str(), keys))
          for (int32_t k : keys)
            if (k < 0 || k > 517) std::abort();
      break;
    }
    default: {
      // The declarations run from left to right, so the lines are taken in this order and p ends
      // at the file's text.
      std::string section = take_line(p, end), key = take_line(p, end), value = take_line(p, end);
      // c_str() would cut such a name at the NUL, so the edit would be for a different section or
      // key than the input says.
      if (section.find('\0') != std::string::npos || key.find('\0') != std::string::npos) return 0;
      write_file(file, p, (size_t)(end - p));
      const std::string before(reinterpret_cast<const char*>(p), (size_t)(end - p));
      ini_set_key(file.c_str(), section.c_str(), key.c_str(), value.c_str());
      size_t length = 0;
      char* text = read_text_file(file.c_str(), &length);
      // The file was written just above, so a null result is a failure and not a missing file.
      if (!text) std::abort();
      const std::string after(text, length);
      // The buffer belongs to the caller; its bytes are already copied into after.
      std::free(text);
      // A file left as it was (one the reader refused) is fine; a rewrite
      // ends in a line end wherever the file did, in the file's own style,
      // and a last line the file left open may stay open.
      const auto line_end = [](const std::string& t) { return !t.empty() && (t.back() == '\n' || t.back() == '\r'); };
      // If before is "[B]\n" or empty, a changed file must end in a line end; if it is "[B]", the
      // result may stay open.
      if (after != before && !line_end(after) && (before.empty() || line_end(before))) std::abort();
      // Setting a key must never empty a file that had content.
      if (after.empty() && !before.empty()) std::abort();
      break;
    }
  }
  return 0;
}
