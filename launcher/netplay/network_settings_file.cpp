/*
 * Keeps the lobby address and the preferred host address and port in a small text file. Saving
 * builds the whole text in memory and hands it over in one write. Loading goes line by line and
 * copies each known key into the model, so a key the file lacks leaves its field as it was.
 */
#include "launcher/netplay/network_settings_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/file/atomic_file.h"

namespace {

// A value is written on its own line: a line break inside it would start
// a line of its own on the next read.
void append_line(std::string& out, const char* key, const char* value) {
  out += key;
  out += '=';
  for (const char* p = value; *p; ++p)
    if (*p != '\r' && *p != '\n') out += *p;
  out += '\n';
}

}  // namespace

extern "C" void network_settings_save(const LauncherModel* m) {
  if (!m) return;
  // One call makes one folder level, so the parent comes first; a folder that already exists just
  // fails the call, which is ignored.
  mkdir("saves", 0755);
  mkdir("saves/netplay", 0755);
  std::string text;
  append_line(text, "lobby_url", m->lobby_server_address);
  // One key serves two fields: the custom address wins when it is filled, and loading puts the
  // value into both.
  append_line(text, "preferred_ip", m->custom_host_address[0] ? m->custom_host_address : m->host_address_choice);
  append_line(text, "preferred_port", m->host_port);
  atomic_file_write(NETWORK_SETTINGS_PATH, text.data(), text.size());
}

extern "C" void network_settings_load(LauncherModel* m) {
  if (!m) return;
  FILE* f = std::fopen(NETWORK_SETTINGS_PATH, "r");
  if (!f) return;
  char line[320];  // 319 characters; a longer line comes in pieces
  while (std::fgets(line, sizeof line, f)) {
    line[std::strcspn(line, "\r\n")] = 0;
    // The first '=' ends the key, so a value may hold more of them: "lobby_url=a?b=c" gives
    // "a?b=c".
    char* eq = std::strchr(line, '=');
    if (!eq) continue;
    *eq = 0;
    const char* value = eq + 1;
    // A blank saved value does not clear what the model holds.
    if (!value[0]) continue;
    if (std::strcmp(line, "lobby_url") == 0) {
      launcher_copy_text(m->lobby_server_address, sizeof m->lobby_server_address, value);
    } else if (std::strcmp(line, "preferred_ip") == 0) {
      launcher_copy_text(m->host_address_choice, sizeof m->host_address_choice, value);
      launcher_copy_text(m->custom_host_address, sizeof m->custom_host_address, value);
    } else if (std::strcmp(line, "preferred_port") == 0) {
      launcher_copy_text(m->host_port, sizeof m->host_port, value);
    }
  }
  std::fclose(f);
}
