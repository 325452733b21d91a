// launcher-driver PROFILE [--base PATH] [--image PATH] [--panel NAME]
// [--items] [--opengl] [--netplay-scenario NAME] [--bios PATH]: one launcher run over a
// fake host profile ("snes", "none", "playstation", "n64", "wii",
// "psx-like" (with the fake netplay service's automatch slots), "n64-like",
// "psx-netplay"); prints the entry's code and the
// image to boot. With --items it also prints the window's logical and pixel
// sizes and the rectangle of every labelled item of the last frame (logical
// units), found through the GUI library's item hooks. With --opengl the host
// presents through OpenGL; --bios names the BIOS chosen before the run.
// The library's asserts
// are reported on stderr and the run goes on. The mod commit job's options
// are in mod_job_driver.h, the media profiles' in media_panels.cpp.
// The last toast's text follows as "toast TEXT". "psx-netplay" is the PlayStation profile whose fake
// netplay service (inside this process; it opens no socket) follows
// --netplay-scenario NAME: "idle" (the default) or "dialogs" (the dialogs'
// slots, one local address "127.0.0.1" and the room of a created lobby,
// their call log printed at the end as "netplay-call" lines); the
// UDP port probes then bind 127.0.0.1 only.
#include <cstdio>
#include <cstring>
#include <string>

#include "imgui.h"
#include "launcher/frame/main_frame.h"
#include "launcher/netplay/lan_endpoints.h"
#include "launcher/shell/entry.h"
#include "launcher/shell/window.h"
#include "launcher/ui/entry_points.h"
#include "launcher/ui/helpers.h"
#include "tests/launcher/driver/card_editing_driver.h"
#include "tests/launcher/driver/lobby_scenarios.h"
#include "tests/launcher/driver/media_panels.h"
#include "tests/launcher/driver/mod_job_driver.h"
#include "tests/launcher/driver/screens_profiles.h"
#include "tests/launcher/driver/mods_view_driver.h"
#include "tests/launcher/driver/test_panels.h"
#include "tests/launcher/fakes/fake_hosts.h"
#include "tests/launcher/text/item_rects.h"

namespace {

struct Items {
  ItemRects rects;
  int logical_w = 0, logical_h = 0, pixel_w = 0, pixel_h = 0;
};

void listen(void* user, LauncherModel*, LauncherWindow* w, int stage) {
  if (stage != 0) return;
  ItemRects::listen();
  Items* items = static_cast<Items*>(user);
  items->logical_w = w->logical_width;
  items->logical_h = w->logical_height;
  items->pixel_w = w->pixel_width;
  items->pixel_h = w->pixel_height;
}

void print_items(const Items& items) {
  std::printf("window %d %d %d %d\n", items.logical_w, items.logical_h, items.pixel_w, items.pixel_h);
  for (const auto& l : items.rects.labels()) {
    ImRect r;
    if (items.rects.find(l.first, &r)) std::printf("item %s %.2f %.2f %.2f %.2f\n", l.first.c_str(), r.Min.x, r.Min.y, r.Max.x, r.Max.y);
  }
}

int loopback_probe(uint32_t, uint16_t port, int reuse) { return udp_probe_bind_system(0x7F000001u, port, reuse); }

// The fake service's scripted state; false for an unknown scenario.
bool apply_netplay_scenario(FakeHost& host, const std::string& scenario) {
  if (scenario == "idle") return true;
  if (scenario != "dialogs") return false;
  host.netplay.script_dialogs();
  host.netplay.server_url = "";
  host.netplay.script_local_room();
  host.config.netplay_service = host.netplay.table();
  return true;
}

void report_assert(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "launcher-driver: ImGui assert: %s (%s:%d)\n", expr, file, line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: launcher-driver PROFILE [--base PATH] [--image PATH] [--panel NAME] [--items] [--opengl] [--netplay-scenario NAME]\n");
    return 64;
  }
  const std::string profile = argv[1];
  const char* base = nullptr;
  const char* image = nullptr;
  const char* panel = nullptr;
  const char* bios = nullptr;  // the BIOS the user chose before this run
  bool items_wanted = false;
  std::string scenario = "idle";
  bool opengl = false;  // the host presents through OpenGL
  for (int i = 2; i < argc; ++i) {
    if (mod_job_driver_option(argc, argv, &i)) continue;
    if (card_editing_driver_option(argc, argv, &i)) continue;  // the memory-card manager
    if (mods_view_driver_option(argc, argv, &i)) continue;  // 149/150 mods view
    if (std::strcmp(argv[i], "--items") == 0) items_wanted = true;
    else if (std::strcmp(argv[i], "--opengl") == 0) opengl = true;
    else if (i + 1 < argc && std::strcmp(argv[i], "--base") == 0) base = argv[++i];
    else if (i + 1 < argc && std::strcmp(argv[i], "--image") == 0) image = argv[++i];
    else if (i + 1 < argc && std::strcmp(argv[i], "--panel") == 0) panel = argv[++i];
    else if (i + 1 < argc && std::strcmp(argv[i], "--netplay-scenario") == 0) scenario = argv[++i];
    else if (i + 1 < argc && std::strcmp(argv[i], "--bios") == 0) bios = argv[++i];
  }
  static FakeHost host;
  LauncherHostConfig* config = nullptr;
  if (profile == "snes") fake_host_snes(host, image ? image : "");
  else if (profile == "playstation" || profile == "psx-netplay") fake_host_playstation(host);
  else if (profile == "n64") fake_host_n64(host);
  else if (profile == "wii") fake_host_wii(host);
  else if (media_driver_profile(profile, host)) {
  } else if (screens_driver_profile(profile, host)) {
  } else if (profile != "none") {
    std::fprintf(stderr, "launcher-driver: unknown profile %s\n", profile.c_str());
    return 64;
  }
  if (profile != "none") config = &host.config;
  // Play footer: "psx-like" carries the fake service's automatch slots in
  // their default state (offered, idle, lobby-server mode).
  if (profile == "psx-like") {
    host.netplay.script_automatch();
    host.config.netplay_service = host.netplay.table();
  }
  // The lobby pages' scenarios, over psx-like or psx-netplay; the port
  // probes bind 127.0.0.1 only and the fake's calls are printed at the end.
  const bool lobby_scenario =
      (profile == "psx-like" || profile == "psx-netplay") && apply_lobby_scenario(host, scenario);
  if (lobby_scenario) udp_probe_bind_set(loopback_probe);
  if (profile == "psx-netplay" && !lobby_scenario) {
    if (!apply_netplay_scenario(host, scenario)) {
      std::fprintf(stderr, "launcher-driver: unknown netplay scenario %s\n", scenario.c_str());
      return 64;
    }
    udp_probe_bind_set(loopback_probe);
  }
  if (config && opengl) host.config.opengl_output = 1;
  mod_job_driver_setup(config);
  mods_view_driver_setup(config);  // 149/150 mods view
  if (panel) {
    LauncherTestPanel p = find_test_panel(panel);
    if (!p) {
      std::fprintf(stderr, "launcher-driver: unknown panel %s\n", panel);
      return 64;
    }
    launcher_set_test_panel(p);
  }
  quillon_imgui_set_assert_handler(report_assert);
  static Items items;
  if (items_wanted) launcher_set_frame_hook(listen, &items);
  // The lobby scenarios' frame step, after the item listener when asked.
  static bool items_listen = items_wanted;
  if (lobby_scenario)
    launcher_set_frame_hook(
        +[](void* user, LauncherModel* m, LauncherWindow* w, int stage) {
          if (items_listen) listen(user, m, w, stage);
          if (stage == 0) lobby_scenario_frame(m, w);
        },
        &items);
  card_editing_driver_setup();  // chained after the items' hook
  LauncherSettings settings{};
  if (bios) std::snprintf(settings.bios_path, sizeof settings.bios_path, "%s", bios);
  char out[1024] = "";
  const int code = run_launcher_standalone("Launcher", &settings, config, base, image, out, sizeof out);
  mod_job_driver_report();
  mods_view_driver_report();  // 149/150 mods view
  media_driver_report();
  card_editing_driver_report();
  if (items_wanted) print_items(items);
  if (qvx_toast_text()[0]) std::printf("toast %s\n", qvx_toast_text());
  if (profile == "psx-netplay" || lobby_scenario)
    for (const std::string& call : host.netplay.log)
      if (call != "poll" && call.rfind("get_lobby(", 0) != 0) std::printf("netplay-call %s\n", call.c_str());
  std::printf("code=%d path=%s\n", code, out);
  return 0;
}
