// "psx-like" and "n64-like" for the driver, and the panels "media" (the
// import-save modal and the disc verdict block with its combo) and
// "device_pages" (the pak grid at 640 and at 600 pixels).
#include "tests/launcher/driver/media_panels.h"

#include <cstdio>
#include <cstring>

#include "imgui.h"
#include "launcher/model/cards_paks.h"
#include "launcher/pages/dashboard/device_pages.h"
#include "launcher/pages/dashboard/disc_widgets.h"
#include "launcher/pages/page_draws.h"
#include "tests/launcher/driver/test_panels.h"
#include "tests/launcher/fakes/fake_content.h"

namespace {

FakeSaveImports& saves() {
  static FakeSaveImports s;
  return s;
}

// Each disc reads as its own serial and region, so the checklist follows
// the chosen disc.
int32_t disc_identity(const char* path, LauncherDiscIdentity* id) {
  const bool second = path && std::strstr(path, "disc2");
  std::snprintf(id->serial, sizeof id->serial, "%s", second ? "SLUS-00002" : "SLUS-00001");
  std::snprintf(id->region, sizeof id->region, "%s", second ? "PAL" : "NTSC-U");
  id->serial_found = 1;
  id->verdict = second ? 2 : 1;
  return 1;
}

void psx_like(FakeHost& host) {
  fake_host_playstation(host);
  FakeSaveImports& s = saves();
  s.list("/saves/memcard.mcr", {{1, true}, {2, true}});
  std::snprintf(s.files[0].name, sizeof s.files[0].name, "%s", "Memory card save");
  std::snprintf(s.files[1].name, sizeof s.files[1].name, "%s", "Quick save");
  host.config.save_import_provider = &s.table;
  host.config.disc_identity_hook = disc_identity;
  host.config.virtual_stylus_offered = 1;
  host.config.online_identity_offered = 1;
  host.images.add("Disc Game", "", true, true);
}

void n64_like(FakeHost& host) {
  fake_host_n64(host);
  host.config.pak_port_count = 2;
}

void media_panel(LauncherModel* m, const LauncherTheme* t) {
  draw_import_save_modal(m);
  ImGui::SetCursorScreenPos(ImVec2(20, 20));
  ImGui::BeginGroup();
  draw_disc_verdict(m, t, true, true, 420);
  ImGui::EndGroup();
}

// A 640-pixel region at (20, 20) and a 600-pixel one at (20, 340), each
// drawing the pak page over the two Transfer Pak ports.
void device_pages_panel(LauncherModel* m, const LauncherTheme* t) {
  static const int32_t kinds[2] = {1, 1};
  if (launcher_pak_override_ports(m) != 2) launcher_set_pak_override(m, 2, kinds);
  const struct {
    const char* id;
    float y, width, height;
  } regions[] = {{"wide", 20, 640, 300}, {"narrow", 340, 600, 530}};  // the narrow one holds two Transfer Pak panels
  for (const auto& r : regions) {
    ImGui::SetCursorScreenPos(ImVec2(20, r.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::BeginChild(r.id, ImVec2(r.width, r.height), ImGuiChildFlags_None, ImGuiWindowFlags_NoScrollbar);
    ImGui::PopStyleVar();
    draw_pak_panels_page(m, t);
    ImGui::EndChild();
  }
}

}  // namespace

bool media_driver_profile(const std::string& profile, FakeHost& host) {
  if (profile == "psx-like") psx_like(host);
  else if (profile == "n64-like") n64_like(host);
  else return false;
  return true;
}

void media_driver_report() {
  for (const std::string& c : saves().calls)
    if (c.rfind("get ", 0) != 0) std::printf("save-import %s\n", c.c_str());
}

LAUNCHER_TEST_PANEL("media", media_panel);
LAUNCHER_TEST_PANEL("device_pages", device_pages_panel);
