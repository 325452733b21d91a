// The peripherals panel over the rich model's two host rows: the kind
// combo, the image request through the built-in browser, Eject, the long
// path refused, and the note's rule.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/pages/completions.h"
#include "launcher/pages/controller/peripherals.h"
#include "launcher/ui/entry_points.h"
#include "tests/launcher/pages/controller/controller_pages_models.h"

namespace {

// Drives the peripherals panel against a RichModel, either by drawing it and clicking through a
// PartsPage or by calling the attach completion directly, then checks the rows and the recorded
// attach requests. The environment variable set in SetUp sends image requests to the built-in
// browser, so a test answers one with builtin_browser_finish: a path chooses an image, null
// cancels. That browser's state lives outside the model, so TearDown cancels a request left open,
// for example by a failed ASSERT, before the next test starts.
class Peripherals : public ControllerPagesDir {
 protected:
  void SetUp() override {
    ControllerPagesDir::SetUp();
    setenv("QUORVEX_BUILTIN_FILE_PICKER", "1", 1);  // the browser answers, no desktop dialog
  }
  void TearDown() override {
    if (builtin_browser_state().open) builtin_browser_finish(nullptr);
    unsetenv("QUORVEX_BUILTIN_FILE_PICKER");
    ControllerPagesDir::TearDown();
  }
};

TEST_F(Peripherals, AKindOutsideTheListShowsKindZero) {
  RichModel rich;
  // One value lies past the list and one below zero, so a check of a single bound would not pass.
  rich.peripherals.rows[0].config.device = 7;
  rich.peripherals.rows[1].config.device = -2;
  PartsPage page;
  page.frames(2, [&] { draw_peripherals(rich.m, &parts_theme()); });
  EXPECT_TRUE(page.drew("Peripherals"));
  EXPECT_TRUE(page.drew("Card slot"));
  EXPECT_TRUE(page.drew("Device")) << "a row without a label";
  EXPECT_TRUE(page.drew("Empty")) << page.text();
  EXPECT_FALSE(page.drew("Storage card"));
  EXPECT_FALSE(page.drew("Read only")) << "kind 0 needs no image";
}

TEST_F(Peripherals, AnImageKindWithoutAPathAsksForAReadOnlyImage) {
  RichModel rich;
  PartsPage page;
  auto body = [&] { draw_peripherals(rich.m, &parts_theme()); };
  click_combo(page, "peripherals", {1}, "##kind", body);
  page.click("Storage card", body);
  ASSERT_TRUE(builtin_browser_state().open);
  EXPECT_STREQ(builtin_browser_state().title, "Mount storage image");
  EXPECT_TRUE(rich.peripherals.attached.empty()) << "nothing attached before an image is chosen";
  builtin_browser_finish(nullptr);
  EXPECT_TRUE(rich.peripherals.attached.empty());
  EXPECT_EQ(rich.peripherals.rows[1].config.device, 0) << "a cancel leaves the row";

  // The cancel left the row at kind 0, so the kind has to be picked again to raise a second
  // request.
  click_combo(page, "peripherals", {1}, "##kind", body);
  page.click("Storage card", body);
  ASSERT_TRUE(builtin_browser_state().open);
  builtin_browser_finish("/cards/sd.img");
  ASSERT_EQ(rich.peripherals.attached.size(), 1u);
  EXPECT_EQ(rich.peripherals.attached[0].device, 1);
  EXPECT_EQ(rich.peripherals.attached[0].read_only, 1u);
  EXPECT_STREQ(rich.peripherals.rows[1].config.image_path, "/cards/sd.img");
  EXPECT_TRUE(rich.peripherals.rows[1].attached);
  page.frames(2, body);
  EXPECT_TRUE(page.drew("sd.img")) << page.text();

  page.click("Eject", body);
  // Eject reaches the host as one more attach request: the record grows from 1 to 2 and the row
  // returns to device 0 with an empty path.
  ASSERT_EQ(rich.peripherals.attached.size(), 2u);
  EXPECT_EQ(rich.peripherals.rows[1].config.device, 0);
  EXPECT_STREQ(rich.peripherals.rows[1].config.image_path, "");
}

TEST_F(Peripherals, ATooLongPathAndARefusalEndInTheMessage) {
  RichModel rich;
  RecompLauncherCPeripheralConfig config{};
  config.device = 1;
  // With its terminator this needs 1025 bytes, more than a row's path takes; the length is checked
  // before the host is asked, so nothing is recorded.
  const std::string long_path(1024, 'p');
  completion_attach_peripheral(rich.m, 0, config)(long_path.c_str());
  EXPECT_STREQ(rich.peripherals.rows[0].message, "The image path is too long.");
  EXPECT_TRUE(rich.peripherals.attached.empty());
  completion_attach_peripheral(rich.m, 0, config)(nullptr);
  EXPECT_TRUE(rich.peripherals.attached.empty());

  rich.peripherals.refuse = true;
  completion_attach_peripheral(rich.m, 0, config)("/cards/a.img");
  EXPECT_STREQ(rich.peripherals.rows[0].message, "Host says no.");
  // The request carried device 1, yet the row keeps 0: a refused config is not copied into it.
  EXPECT_EQ(rich.peripherals.rows[0].config.device, 0) << "the previous config stays";
  PartsPage page;
  page.frames(2, [&] { draw_peripherals(rich.m, &parts_theme()); });
  EXPECT_TRUE(page.drew("Host says no."));
}

TEST_F(Peripherals, NoteRulesWithASystemMediaHeading) {
  RichModel rich;
  LauncherPeripheralRow& r = rich.peripherals.rows[0];
  struct Case {
    bool heading;
    int kind;
    const char* note;
    bool shown;
  } const cases[] = {
      {false, 0, "Plug it in.", true},         {false, 1, "The card connects at launch.", true},
      {true, 0, "Plug it in.", false},         {true, 1, "Plug it in.", true},
      {true, 1, "The card connects at launch.", false}, {false, 1, "", false},
  };
  for (const Case& c : cases) {
    // Only null or non-null matters here: the pointer really addresses a row, so nothing may read
    // through it, and it is cleared after the loop.
    rich.m->system_source = c.heading ? reinterpret_cast<const LauncherSystemSource*>(&r) : nullptr;
    std::snprintf(r.note, sizeof r.note, "%s", c.note);
    EXPECT_EQ(peripheral_note_shown(rich.m, r, c.kind), c.shown) << c.heading << " " << c.kind << " " << c.note;
  }
  rich.m->system_source = nullptr;
}

}  // namespace
