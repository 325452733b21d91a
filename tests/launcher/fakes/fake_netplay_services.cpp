/*
 * Answers the launcher's netplay, lobby limit, mod error and script calls from the model's own
 * pointers and from one static FakeLauncherServices, whose values last from test to test until
 * something resets them.
 */
#include "tests/launcher/fakes/fake_netplay_services.h"

#include "launcher/netplay/launcher_services.h"
#include "launcher/script/script.h"
#include "mods/contract/mod_provider.h"
#include "tests/launcher/fakes/fake_netplay.h"

FakeLauncherServices& fake_launcher_services() {
  static FakeLauncherServices services;
  return services;
}

extern "C" const NetplayService* launcher_netplay_service(const LauncherModel* m) {
  return m && m->netplay_offered ? m->netplay_service : nullptr;
}

extern "C" int32_t launcher_netplay_max_peer_rtt(const LauncherModel*, const NetplayService* s) {
  return s ? FakeNetplay::of(s)->max_rtt : 0;
}

extern "C" int32_t launcher_lobby_player_limit(const LauncherModel*, bool lan) {
  fake_launcher_services().limit_asks.push_back(lan ? 1 : 0);
  return fake_launcher_services().lobby_limit;
}

extern "C" void launcher_note_mod_error(LauncherModel* m) {
  // Leaves an empty status line. Otherwise a missing provider, a missing last_error callback and a
  // null or empty text all end in the fixed message below.
  if (fake_launcher_services().mod_error_empty) return void(m->status_line[0] = 0);
  const RecompLauncherCModProvider* p = m->mod_provider;
  const char* text = p && p->last_error ? p->last_error(p->context) : nullptr;
  launcher_copy_text(m->status_line, sizeof m->status_line, text && text[0] ? text : "The mod operation failed.");
}

bool launcher_script_active() { return fake_launcher_services().script_active; }
