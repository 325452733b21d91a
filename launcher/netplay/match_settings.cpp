#include "launcher/netplay/match_settings.h"

namespace {

bool g_latched = false;

}  // namespace

void lobby_room_reset_match_settings() { g_latched = false; }
bool match_settings_latched() { return g_latched; }
