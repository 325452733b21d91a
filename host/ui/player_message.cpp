/*
 * Sends a player's line to the open save-state menu's status line, or else to a toast; player_tell
 * formats it and puts it on the terminal and in the log first.
 */
#include "host/ui/player_message.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "host/base/host_log.h"
#include "host/base/terminal.h"
#include "host/ui/hud.h"
#include "host/ui/save_menu.h"
#include "host/ui/save_menu_state.h"

extern "C" void player_message_show(const char* line, int32_t ms) {
  if (!line || !line[0]) return;
  if (!state_menu_is_open()) {
    toast_show(line, ms);
    return;
  }
  // Upper case, as the menu's other lines and the refusals it shows are;
  // the lines of a message run on there.
  char status[sizeof(StateMenuData::status)];
  snprintf(status, sizeof status, "%s", line);
  // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
  for (char* p = status; *p; ++p) *p = *p == '\n' ? ' ' : (char)toupper((unsigned char)*p);
  state_menu_status_set(status);
}

extern "C" void player_message_more(const char* line, int32_t ms) {
  if (!line || !line[0]) return;
  // With the menu open the new line replaces the status text, and ms has no effect.
  if (state_menu_is_open() || !toast_visible()) {
    player_message_show(line, ms);
    return;
  }
  const std::string both = std::string(hud_toast_text()) + "\n" + line;
  toast_show(both.c_str(), ms);
}

extern "C" void player_tell(const char* fmt, ...) {
  char line[1024];
  va_list args;
  va_start(args, fmt);
  // Longer text is cut to 1023 bytes here, before any output.
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  terminal_warn(stdout, "%s\n", line);
  fflush(stdout);
  host_log("%s", line);
  player_message_show(line, 8000);
}
