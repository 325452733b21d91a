/*
 * Turns player, key and controller data into the short texts the launcher shows, and tells whether
 * a pad is already in use.
 */
#include <SDL3/SDL_keyboard.h>

#include <cstdio>
#include <cstring>

#include "input/ini_edit.h"
#include "input/key_names.h"
#include "launcher/record/launcher_model.h"
#include "input/model.h"
#include "input/model_state.h"

void input_set_label(char* field, const char* text) { copy_bounded(field, LAUNCHER_LABEL_SIZE, text); }

extern "C" {

const char* player_guid(const LauncherModel* m, int player) {
  if (!m || player < 1 || player > LAUNCHER_MAX_PLAYERS) return "";
  return m->settings.gamepad_guid[player - 1];
}

// player_index counts from 0, unlike player_guid's player. A GUID left on a player whose source
// takes no pad does not count as taken.
int gamepad_guid_taken(const LauncherModel* m, int player_index, const char* guid) {
  if (!m || !guid || !guid[0]) return 0;
  for (int o = 0; o < LAUNCHER_MAX_PLAYERS; ++o)
    if (o != player_index && launcher_source_takes_pad(m->settings.input_source[o]) &&
        std::strcmp(m->settings.gamepad_guid[o], guid) == 0)
      return 1;
  return 0;
}

const char* key_display_name(int code) {
  static const char* const kMouse[] = {"Mouse1", "Mouse2", "Mouse3", "Mouse4", "Mouse5"};
  if (code == 0) return "(unbound)";
  // Mouse codes 513..517 map to entries 0..4, so 515 gives "Mouse3".
  if (code >= INPUT_KEY_MOUSE1 && code <= INPUT_KEY_MAX) return kMouse[code - INPUT_KEY_MOUSE1];
  const char* name = input_key_label(code);
  return name[0] ? name : "(unbound)";
}

// A GUID of 8 or more characters is shown as an ellipsis and its last 8; a shorter one is shown
// whole.
void controller_fallback_label(const char* guid, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = guid ? std::strlen(guid) : 0;
  if (n == 0)
    std::snprintf(out, size, "Controller");
  else if (n < 8)
    std::snprintf(out, size, "Controller %s", guid);
  else
    std::snprintf(out, size, "Controller \xE2\x80\xA6%s", guid + n - 8);
}

}  // extern "C"
