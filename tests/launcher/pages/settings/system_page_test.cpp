// The system page on a headless page: the host's fields, the named BIOS
// found automatically, the PlayStation buttons and the empty path that
// Clear and Use OpenBIOS pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/model/discs_bios.h"
#include "launcher/pages/page_draws.h"
#include "launcher/pages/settings/system_page.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/host_system_service.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

// Draws the system page with draw_host_system and checks its texts, its buttons and what they
// write into the model. Host fields come from a globally registered service that HostTable owns;
// the BIOS and FMV cases set the model's fields by hand before drawing. Clicks are checked through
// the setting or request they leave behind, disabled buttons through the tooltip shown on
// hovering.
const LauncherTheme& kTheme = parts_theme();

// A host service with count numbered fields, registered for as long as the object lives. There are
// 20 buffers, so count must not exceed 20.
struct HostTable {
  std::vector<HostSystemEntry> entries;
  std::vector<std::string> labels;
  char buffers[20][64] = {};
  HostSystemService service{};
  explicit HostTable(int count, int32_t capacity) {
    // Reserving is needed because the entries keep c_str() pointers. If the vector grew, short
    // strings would move along with their text and the earlier pointers would dangle.
    labels.reserve(count);
    for (int i = 0; i < count; ++i) {
      labels.push_back("Field " + std::to_string(i));
      entries.push_back(HostSystemEntry{labels.back().c_str(), nullptr, buffers[i], capacity, 0});
    }
    service.title = "Host system";
    service.subtitle = "What the host keeps.";
    service.entries = entries.data();
    service.entry_count = count;
    launcher_set_host_system_service(&service);
  }
  ~HostTable() { launcher_set_host_system_service(nullptr); }
};

TEST(SystemPage, HostFieldsWithInvalidSizesAreSkippedAndAtMostSixteenShown) {
  PartsModel s;
  {
    HostTable bad(3, 1);
    // The service points at this vector's data, so the change reaches the page. Capacities 1 and
    // 65537 both lie outside the accepted range, and all three fields are left out while title and
    // subtitle still appear.
    bad.entries[1].capacity = 65537;
    PartsPage page;
    page.frame([&] { draw_host_system(s.m, &kTheme); });
    EXPECT_TRUE(page.drew("Host system"));
    EXPECT_TRUE(page.drew("What the host keeps."));
    EXPECT_FALSE(page.drew("Field 0"));
    EXPECT_FALSE(page.drew("Choose folder"));
    EXPECT_TRUE(launcher_page_system_visible(s.m)) << "a table with fields lists the page";
  }
  // Built after the block above has ended, since the destructor of the first table unregisters
  // whatever service is set.
  HostTable many(20, 64);
  // The page is 2000 high to give the fields room. Counting starts at 0, so "Field 15" is the
  // sixteenth and last one shown.
  PartsPage page(1100, 2000);
  page.frame([&] { draw_host_system(s.m, &kTheme); });
  EXPECT_TRUE(page.drew("Field 15"));
  EXPECT_FALSE(page.drew("Field 16"));
}

TEST(SystemPage, NamedBiosFoundAutomaticallyReadsOkInGood) {
  PartsModel s(true);
  s.m->bios_text = "scph1001.bin";
  s.m->bios_usable = 1;
  // With no path chosen and a usable named BIOS, the page reports an automatic find and has
  // nothing to clear.
  s.m->settings.bios_path[0] = 0;
  s.m->bios_message[0] = 0;
  PartsPage page;
  page.frames(2, [&] { draw_host_system(s.m, &kTheme); });
  EXPECT_TRUE(page.drew("Found automatically"));
  EXPECT_TRUE(page.drew("scph1001.bin OK"));
  EXPECT_FALSE(page.drew("Clear"));
  ImRect all(0, 0, 1400, 900);
  // The rectangle covers the whole page; any vertex in the theme's good colour proves that the
  // state was coloured.
  EXPECT_GT(page.vertices_in(all, ImGui::ColorConvertFloat4ToU32(qvx_color_vec4(kTheme.good))), 0);
}

TEST(SystemPage, OptimizeFmvStaysDisabledWhileTheSerialIsUnknown) {
  // The serial "--" stands for unknown. All else the button needs is the same in both passes, so
  // the serial alone decides.
  for (const char* serial : {"--", "SLUS-01234"}) {
    PartsModel s(true);
    s.m->fmv_optimise_hook = [](const char*, char*, size_t, char*, size_t, LauncherProgressFn, void*) -> int32_t {
      return 1;
    };
    s.m->game_image_chosen = 1;
    std::snprintf(s.m->game_image_path, sizeof s.m->game_image_path, "%s", "/games/disc.cue");
    std::snprintf(s.m->disc_identity.serial, sizeof s.m->disc_identity.serial, "%s", serial);
    s.m->job_running = 0;
    PartsPage page;
    auto body = [&] { draw_host_system(s.m, &kTheme); };
    page.click("Optimize FMV Playback", body);
    const bool known = std::string(serial) != "--";
    EXPECT_EQ(s.m->fmv_optimize_requested != 0, known) << serial;
    if (!known) {
      // The hover is held for 60 frames so that the delayed tooltip appears.
      page.hover("Optimize FMV Playback", 60, body);
      EXPECT_TRUE(page.drew("Select a disc image first."));
    }
  }
}

TEST(SystemPage, ClearAndUseOpenBiosPassTheEmptyPath) {
  struct Case {
    bool psx;
    const char* button;
  };
  for (const Case c : {Case{false, "Clear"}, Case{true, "Use OpenBIOS"}}) {
    PartsModel s(c.psx);
    if (!c.psx) s.m->system = launcher_system_profile("gba");
    s.m->open_bios_available = 1;
    // A path is stored first, so the empty string checked below can only come from the click.
    std::snprintf(s.m->settings.bios_path, sizeof s.m->settings.bios_path, "%s", "/bios/retail.bin");
    PartsPage page;
    page.click(c.button, [&] { draw_host_system(s.m, &kTheme); });
    EXPECT_STREQ(s.m->settings.bios_path, "") << c.button;
  }
}

TEST(SystemPage, OpenBiosButtonIsDisabledOnceSelected) {
  PartsModel s(true);
  s.m->open_bios_available = 1;
  // An empty path with OpenBIOS available means that OpenBIOS is in use, so its button has nothing
  // left to do.
  s.m->settings.bios_path[0] = 0;
  PartsPage page;
  auto body = [&] { draw_host_system(s.m, &kTheme); };
  page.frames(2, body);
  EXPECT_TRUE(page.drew("OpenBIOS"));
  page.hover("Use OpenBIOS", 60, body);
  EXPECT_TRUE(page.drew("OpenBIOS is already selected."));
}

}  // namespace
