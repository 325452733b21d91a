#include "host/base/keybinds_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/base/host_paths.h"
#include "host/base/keybind_text.h"
#include "host/base/write_failure.h"
#include "runtime/file/user_file.h"

namespace {

const char* const kNames[KEYBINDS_FILE_KEYS] = {"a",     "b",      "x",  "y",    "l",    "r",
                                                "start", "select", "up", "down", "left", "right"};

const char kHeader[] =
    "# SNES Controller Keybinds\n"
    "# Edit values to customize. Restart the game to apply.\n"
    "# Use SDL key names. Common: A B C ... Z, 0-9, F1-F12, Up Down Left Right,\n"
    "# Return, Tab, Space, Left Shift, Right Shift, Left Ctrl, Right Ctrl,\n"
    "# Backspace, Escape, Backslash. Use \"None\" to leave a button unbound.\n"
    "#\n"
    "# Both players default to the same keys. Only a player whose Input\n"
    "# source is Keyboard reads them, so this is not a conflict unless you\n"
    "# put BOTH players on the keyboard -- rebind one if you do.\n"
    "\n";

}  // namespace

std::string keybinds_file_text(const int32_t (*binds)[KEYBINDS_FILE_KEYS], uint32_t extra_mask) {
  std::string text = kHeader;
  for (int p = 0; p < KEYBINDS_FILE_PLAYERS; ++p) {
    bool any = p < 2 || (extra_mask >> (p - 2) & 1u);
    for (int k = 0; k < KEYBINDS_FILE_KEYS && !any; ++k) any = binds[p][k] != 0;
    if (!any) continue;
    text += "[player" + std::to_string(p + 1) + "]\n";
    for (int k = 0; k < KEYBINDS_FILE_KEYS; ++k) {
      char line[16 + KEYBINDS_TEXT_MAX + 64];
      char value[KEYBINDS_TEXT_MAX];
      std::snprintf(line, sizeof line, "%-7s = %s\n", kNames[k], keybinds_code_text(binds[p][k], value, sizeof value));
      text += line;
    }
    text += "\n";
  }
  return text;
}

extern "C" {

const char* keybinds_file_key_name(int k) { return k >= 0 && k < KEYBINDS_FILE_KEYS ? kNames[k] : "?"; }

int keybinds_file_write(const char* path, const int32_t (*binds)[KEYBINDS_FILE_KEYS], uint32_t extra_mask) {
  if (!path || !path[0] || !binds) return 0;
  // No folder keeps this user's files (the start said so): none is written.
  if (!user_files_kept()) return 0;
  const std::string text = keybinds_file_text(binds, extra_mask);
  // By the rules of every settings rewrite: a link written through, the
  // file's mode kept, never over a device, a FIFO or a read-only file.
  const UserFileStatus status = user_file_write(path, text.data(), text.size());
  if (status != USER_FILE_OK) {
    const int err = errno;
    if (status == USER_FILE_UNREAD) write_failure_tell_unread(path);
    else write_failure_tell("[Keybinds] Could not write %s: %s", path, user_file_status_text(status, err));
    return 0;
  }
  std::printf("[Keybinds] Wrote %s\n", path);
  return 1;
}

}  // extern "C"
