/*
 * Fills a netplay settings record from fixed defaults and from environment variables, and answers
 * the other netplay calls with constants. To combine the two sources, netplay_settings_defaults
 * has to run first, because it clears the record, while netplay_settings_from_env overwrites only
 * what the variables supply. The session calls report nothing active whatever the settings say.
 * The only state kept here is g_flag, shared by the three flag functions.
 */
#include "launcher/record/netplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Set and not empty.
const char* env_text(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] ? v : nullptr;
}

// Signed decimal, as strtoll reads it, kept to its low 32 bits.
void env_i32(const char* name, int32_t* field) {
  // Text without a leading number still counts as set and stores 0. Larger values wrap:
  // "4294967295" becomes -1.
  if (const char* v = env_text(name)) *field = static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(v, nullptr, 10)));
}

void env_endpoint(const char* name, char* field) {
  // The field must hold NETPLAY_ENDPOINT_SIZE bytes; longer text is cut and still terminated.
  if (const char* v = env_text(name)) std::snprintf(field, NETPLAY_ENDPOINT_SIZE, "%s", v);
}

int32_t g_flag = 0;

}  // namespace

extern "C" {

void netplay_settings_defaults(NetplaySessionSettings* s) {
  if (!s) return;
  // Leaves every field not assigned below at zero, among them enabled and transport.
  std::memset(s, 0, sizeof *s);
  s->slot_count = 2;
  s->input_player = -1;
  s->input_delay = 2;
  s->rollback_mode = 1;
  s->session_id = 1;
  std::snprintf(s->bind_endpoint, sizeof s->bind_endpoint, "%s", "0.0.0.0:7777");
  std::snprintf(s->peer_endpoint, sizeof s->peer_endpoint, "%s", "127.0.0.1:7778");
}

void netplay_settings_from_env(NetplaySessionSettings* s) {
  if (!s) return;
  // Can only switch netplay on: a value starting with 0 leaves enabled as it was.
  if (const char* v = env_text("SNES_NETPLAY"))
    if (v[0] != '0') s->enabled = 1;
  env_i32("SNES_NET_SLOT", &s->local_slot);
  env_i32("SNES_NET_SLOTS", &s->slot_count);
  env_i32("SNES_NET_INPUT_PLAYER", &s->input_player);
  env_i32("SNES_NET_DELAY", &s->input_delay);
  if (const char* v = env_text("SNES_NET_SESSION_ID")) s->session_id = static_cast<uint32_t>(std::strtoull(v, nullptr, 10));
  env_endpoint("SNES_NET_BIND", s->bind_endpoint);
  env_endpoint("SNES_NET_PEER", s->peer_endpoint);
  env_i32("SNES_RB_PREDICTION", &s->rollback_prediction);
  // Any other non-empty text selects 0, and case matters, so "Rollback" gives 0 as well.
  if (const char* v = env_text("SNES_NET_MODE"))
    s->rollback_mode = std::strcmp(v, "rollback") == 0 || std::strcmp(v, "rb") == 0 ? 1 : 0;
  // An unrecognised name keeps the transport already in the record.
  if (const char* v = env_text("SNES_NET_TRANSPORT")) {
    if (std::strcmp(v, "ice") == 0 || std::strcmp(v, "ICE") == 0) s->transport = 1;
    else if (std::strcmp(v, "lan") == 0 || std::strcmp(v, "LAN") == 0) s->transport = 2;
  }
}

int netplay_session_active(void) { return 0; }
int netplay_is_host(void) { return 0; }
int netplay_request_menu_pause(void) { return 0; }
int netplay_menu_pause_active(void) { return 0; }
int netplay_pause_settled(void) { return 0; }
void netplay_share_menu_slot(int32_t) {}
int netplay_request_save_state(int32_t) { return 0; }
int netplay_request_load_state(int32_t) { return 0; }
int netplay_request_menu_resume(void) { return 0; }
void netplay_note_stall(const char*, uint32_t) {}

// The number is pasted into the name, so NETPLAY_IDLE(3) defines netplay_idle_op_3.
#define NETPLAY_IDLE(n) \
  void netplay_idle_op_##n(void) {}
#define NETPLAY_ZERO(n) \
  int32_t netplay_zero_op_##n(void) { return 0; }
NETPLAY_IDLE(1) NETPLAY_IDLE(2) NETPLAY_IDLE(3) NETPLAY_IDLE(4) NETPLAY_IDLE(5) NETPLAY_IDLE(6)
NETPLAY_IDLE(7) NETPLAY_IDLE(8) NETPLAY_IDLE(9) NETPLAY_IDLE(10) NETPLAY_IDLE(11)
NETPLAY_ZERO(1) NETPLAY_ZERO(2) NETPLAY_ZERO(3) NETPLAY_ZERO(4) NETPLAY_ZERO(5) NETPLAY_ZERO(6)
NETPLAY_ZERO(7) NETPLAY_ZERO(8) NETPLAY_ZERO(9) NETPLAY_ZERO(10) NETPLAY_ZERO(11) NETPLAY_ZERO(12)
NETPLAY_ZERO(13) NETPLAY_ZERO(14) NETPLAY_ZERO(15) NETPLAY_ZERO(16) NETPLAY_ZERO(17) NETPLAY_ZERO(18)
NETPLAY_ZERO(19) NETPLAY_ZERO(20) NETPLAY_ZERO(21)
#undef NETPLAY_IDLE
#undef NETPLAY_ZERO

int32_t netplay_minus_one_op_1(void) { return -1; }
int32_t netplay_minus_one_op_2(void) { return -1; }
int32_t netplay_two_op_1(void) { return 2; }
int32_t netplay_two_op_2(void) { return 2; }
int32_t netplay_one_op(void) { return 1; }
const char* netplay_none_text(void) { return "none"; }
void netplay_flag_raise(void) { g_flag = 1; }
int32_t netplay_flag_get(void) { return g_flag; }
void netplay_flag_lower(void) { g_flag = 0; }

}  // extern "C"
