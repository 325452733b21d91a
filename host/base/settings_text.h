/* A small settings file (keybinds.ini, a keyboard profile, the launcher's
 * window file) read as config.ini is: only a regular file, whole; a UTF-8
 * byte-order mark read as absent; a UTF-16 or UTF-32 text refused by name; lines cut
 * at CRLF, LF or a lone CR. */
#ifndef QUILLON_HOST_BASE_SETTINGS_TEXT_H
#define QUILLON_HOST_BASE_SETTINGS_TEXT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "host/base/text_util.h"

enum class SettingsTextStatus {
  ok,       // lines holds the text (none for an empty file)
  missing,  // there is no such file
  refused,  // there is one and it cannot be read: why says so
};

struct SettingsText {
  SettingsTextStatus status = SettingsTextStatus::missing;
  std::vector<TextLine> lines;
  uint64_t size = 0;  // the file's bytes, mark included
  bool mark = false;  // a UTF-8 byte-order mark stood before the first line: a rewrite keeps it
  std::string why;
  // Whether no reader had refused the file before: its refusal is said once.
  bool first_refusal = false;
};

// A refusal is kept for the file (user_file_refuse), so no save replaces
// what was not read; a read lifts it.
SettingsText settings_text_read(const char* path, uint64_t limit);

#endif
