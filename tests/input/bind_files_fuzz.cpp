// libFuzzer target: the input is a bind file. The first byte picks the
// reader (keybinds.ini, config.ini [KeyMap], a one-key rewrite whose
// section, key and value come from the next bytes, or config.ini's SNES pad
// lists and controller profiles); whatever is read, the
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

#include "input/hotkeys.h"
#include "input/host_keybinds.h"
#include "input/ini_edit.h"
#include "input/model.h"
#include "input/snes_pads.h"

namespace {

void write_file(const std::string& path, const void* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  const std::string seeds[] = {
      std::string("\x00", 1) + "[player1]\nA = x\nstart = enter\nselect = mouse3\n[player5]\n[Player2]\nb=Q\n",
      std::string("\x01", 1) + "[KeyMap]\npause = none # x\nTurbo = F3\nRewind = Ctrl+F8\n[Other]\nReset=R\n",
      std::string("\x02", 1) + "KeyMap\nPause\nQ\n  [keymap] ; c\r\n# Pause = P\r\n\r\n[B]\n",
      std::string("\x03", 1) + "[GamepadMap]\nControls = A, , lb # c\nControlsP8=R2,L2,,,,,,,,,,,,x\n"
                                "[Controller.0300ab]\n;Name = x\nName = Pad\nDeadzone = 400\nControls = B\n",
  };
  int n = 0;
  for (const std::string& s : seeds) write_file(std::string(dir) + "/seed" + std::to_string(n++), s.data(), s.size());
}

std::string take_line(const uint8_t*& p, const uint8_t* end) {
  std::string out;
  while (p < end && *p != '\n') out.push_back((char)*p++);
  if (p < end) ++p;
  return out;
}

const SystemDescriptor kPsx = {"psx", nullptr, 24};
const SystemDescriptor kSnes = {"snes", nullptr, 12};

bool terminated_labels(const char (&labels)[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE]) {
  for (const auto& player : labels)
    for (const auto& label : player)
      if (std::memchr(label, 0, sizeof label) == nullptr) return false;
  return true;
}

std::string g_dir;

void remove_dir() {
  std::remove((g_dir + "/bind.ini").c_str());
  rmdir(g_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  std::string& dir = g_dir;
  if (!seeded) {
    seeded = true;
    write_seeds();
    char tmpl[] = "/tmp/quillon_bind_fuzz_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    std::atexit(remove_dir);
    std::FILE* out = std::freopen("/dev/null", "w", stdout);  // the "[Keybinds]" lines
    (void)out;
  }
  if (size == 0) return 0;
  const std::string file = dir + "/bind.ini";
  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;
  switch (data[0] % 4) {
    case 0: {
      write_file(file, p, (size_t)(end - p));
      host_keybinds_reset_for_test();
      host_keybinds_set_path(file.c_str());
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
      std::strcpy(model.settings.Guid[0], "0300ab");
      model.settings.Source[0] = LAUNCHER_SOURCE_GAMEPAD;
      snes_apply_controller_profile(&model, 1);
      if (model.settings.Deadzone[0] < 0 || model.settings.Deadzone[0] > 100) std::abort();
      if (std::memchr(model.player_device_name[0], 0, sizeof model.player_device_name[0]) == nullptr) std::abort();
      break;
    }
    default: {
      std::string section = take_line(p, end), key = take_line(p, end), value = take_line(p, end);
      if (section.find('\0') != std::string::npos || key.find('\0') != std::string::npos) return 0;
      write_file(file, p, (size_t)(end - p));
      ini_set_key(file.c_str(), section.c_str(), key.c_str(), value.c_str());
      size_t length = 0;
      char* text = read_text_file(file.c_str(), &length);
      if (!text || length == 0 || text[length - 1] != '\n') std::abort();
      std::free(text);
      break;
    }
  }
  return 0;
}
