// The option rows, the installed-packages page and the features page over
// plain fake providers with a call log, headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/content/pickers/picker_helpers.h"
#include "launcher/frame/frame_neighbours.h"
#include "host/base/utf8_text.h"
#include "launcher/pages/mods/mod_features_page.h"
#include "launcher/pages/mods/mod_options.h"
#include "launcher/pages/mods/mod_resources.h"
#include "launcher/pages/mods/mod_helpers_draw.h"
#include "launcher/pages/mods/mod_option_rows.h"
#include "launcher/pages/mods/mod_packages_page.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/open_url.h"
#include "mods/option_overrides.h"
#include "tests/host/host_test_util.h"
#include "tests/launcher/pages/mods/mod_test_provider.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

// The addresses handed to the opener hook, in order. It is a namespace variable because the hook
// is a plain function without captures; both fixtures empty it before they install the hook, so a
// test sees its own openings only.
std::vector<std::string> g_opened;
void record_open(const char* text, void*) { g_opened.push_back(text); }

RecompLauncherCModChoice choice(const char* value, const char* label) {
  RecompLauncherCModChoice c{};
  put_text(c.value, value);
  put_text(c.label, label);
  return c;
}

// Joins one fake provider, one launcher model and one headless page. Tests change the fake's
// records between frames, draw through the body functions below, and then read the fake's log, the
// status line or the drawn text.
class ModPages : public testing::Test {
 protected:
  ModPages() {
    model.m->mod_provider = &mods.table;
    g_opened.clear();
    launcher_set_open_url_hook(record_open, nullptr);
    mod_option_overrides_reset_for_test();
  }
  // The hook and the option overrides live outside the fixture, so they are put back here as well
  // as in the constructor. Otherwise a filter registered by one test would still give a later test
  // its Clear and Browse.
  ~ModPages() override {
    launcher_set_open_url_hook(nullptr, nullptr);
    mod_option_overrides_reset_for_test();
  }
  ImU32 colour(const ThemeRgba& c) { return ImGui::ColorConvertFloat4ToU32(qvx_color_vec4(c)); }
  // Gives a body that draws one option row. The lambda keeps the address of the caller's pointer,
  // so that variable must outlive each frame drawn with the body. The option is looked up by index
  // in each frame, which lets a test change the record between frames and see the row follow.
  std::function<void()> row(ModTestFeature** f, size_t option) {
    return [this, f, option] {
      // The record as the provider gives it now.
      RecompLauncherCModOption o = (*f)->options[option];
      draw_mod_option_row(model.m, &(*f)->record, &o);
      // ImGui reports the rectangle of the item submitted last, so this has to come directly after
      // the row is drawn.
      last_item = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
  }
  std::function<void()> features() {
    return [this] { draw_mod_features(model.m, &parts_theme()); };
  }
  std::function<void()> packages() {
    return [this] { draw_mod_packages(model.m, &parts_theme()); };
  }
  // Moves, presses and releases in separate frames, so that the widget is seen hovered, then held,
  // then clicked. The closing frames let whatever the click opened be laid out before the test
  // goes on. It serves controls that are found by position and not by a label.
  void click_at(ImVec2 at, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(at.x, at.y);
    page.frame(body);
    io.AddMouseButtonEvent(0, true);
    page.frame(body);
    io.AddMouseButtonEvent(0, false);
    page.frames(3, body);
  }
  PartsModel model;
  ModTestProvider mods;
  PartsPage page;
  ImRect last_item;  // the row's control
};

// The fourth argument of add_option picks the control: 0 is a switch, 1 a combo of choices, 2 a
// number with step buttons and 4 an input binding with Reset. Whatever the type, the provider
// receives the new value as text.
TEST_F(ModPages, EachOptionTypeStoresItsText) {
  ModTestFeature* f = &mods.add_feature("pkg", "f", "F");
  mods.add_option(*f, "flag", "Flag", 0, "false");
  // The count on the record and the list under the option's id are set separately and have to
  // agree, here two and two.
  mods.add_option(*f, "mode", "Mode", 1, "a").choice_count = 2;
  f->choices["mode"] = {choice("a", "Alpha"), choice("b", "Beta")};
  RecompLauncherCModOption& n = mods.add_option(*f, "count", "Count", 2, "4");
  // One press of "+" adds one step: 4 + 2 = 6, which lies within 0 to 10.
  n.min = 0, n.max = 10, n.step = 2;
  // The default differs from the current "key:4", so the value logged after Reset can only have
  // come from default_value.
  put_text(mods.add_option(*f, "keys", "Keys", 4, "key:4").default_value, "mouse:1");

  page.click("Flag", row(&f, 0));
  EXPECT_EQ(mods.log, (std::vector<std::string>{"set f.flag=true"}));
  mods.log.clear();
  // The same click now sends "false": the fake stored the accepted "true", and the row read it
  // again for this frame.
  page.click("Flag", row(&f, 0));
  EXPECT_EQ(mods.log, (std::vector<std::string>{"set f.flag=false"}));

  mods.log.clear();
  // These frames also fill last_item, which click_at needs for its position. "Beta" can be clicked
  // only after that click, when the list is open.
  page.frames(2, row(&f, 1));
  EXPECT_TRUE(page.drew("Alpha"));
  click_at(last_item.GetCenter(), row(&f, 1));  // opens the combo
  page.click("Beta", row(&f, 1));
  EXPECT_EQ(mods.log, (std::vector<std::string>{"set f.mode=b"}));

  mods.log.clear();
  page.click("+", row(&f, 2));
  EXPECT_EQ(mods.log, (std::vector<std::string>{"set f.count=6"}));

  mods.log.clear();
  page.click("Reset", row(&f, 3));
  EXPECT_EQ(mods.log, (std::vector<std::string>{"set f.keys=mouse:1"}));
}

// While a text is being edited the row holds it back from the provider. It is sent when the edit
// ends, here with Enter, and the frames that follow must not send it again.
TEST_F(ModPages, ATextIsStoredOnceWhenTheFieldIsLeft) {
  ModTestFeature* f = &mods.add_feature("pkg", "f", "F");
  mods.add_option(*f, "name", "Name", 3, "old");
  auto body = row(&f, 0);
  page.click("##text", body);
  ImGuiIO& io = ImGui::GetIO();
  // Ctrl+A selects the old text so that typing replaces it; without it the result would mix "old"
  // and "new". Ctrl is released before the characters are queued, because an ImGui text field
  // ignores typed characters while Ctrl is held.
  io.AddKeyEvent(ImGuiMod_Ctrl, true);
  io.AddKeyEvent(ImGuiKey_A, true);
  page.frame(body);
  io.AddKeyEvent(ImGuiKey_A, false);
  io.AddKeyEvent(ImGuiMod_Ctrl, false);
  io.AddInputCharactersUTF8("new");
  page.frame(body);
  // The provider's value changes meanwhile; what is typed stays.
  put_text(f->options[0].value, "other");
  page.frames(2, body);
  EXPECT_TRUE(mods.log.empty());
  io.AddKeyEvent(ImGuiKey_Enter, true);
  page.frame(body);
  io.AddKeyEvent(ImGuiKey_Enter, false);
  page.frames(2, body);
  EXPECT_EQ(mods.log, (std::vector<std::string>{"set f.name=new"}));
}

// The same text option is drawn twice, before and after a file filter is registered. The filter is
// found by provider table, package, feature and option id, so all four must match the row being
// drawn. Clear then stores an empty value.
TEST_F(ModPages, ClearAndBrowseOnlyWithARegisteredFilter) {
  ModTestFeature* f = &mods.add_feature("pkg", "f", "F");
  mods.add_option(*f, "file", "File", 3, "/x/y.bin");
  page.frames(2, row(&f, 0));
  ImRect r;
  EXPECT_FALSE(page.rect("Clear", &r));
  EXPECT_FALSE(page.rect("Browse", &r));
  ModOptionOverride filter{};
  put_text(filter.filter_label, "Binaries");
  filter.pattern_count = 1;
  put_text(filter.patterns[0], "*.bin");
  ASSERT_EQ(mod_option_override_set(&mods.table, "pkg", "f", "file", &filter), 1);
  page.click("Clear", row(&f, 0));
  EXPECT_EQ(mods.log, (std::vector<std::string>{"set f.file="}));
}

TEST_F(ModPages, ChoicePreviews) {
  ModTestFeature* f = &mods.add_feature("pkg", "f", "F");
  mods.add_option(*f, "mode", "Mode", 1, "zzz").choice_count = 2;
  f->choices["mode"] = {choice("a", "Alpha"), choice("b", "")};
  page.frame(row(&f, 0));
  EXPECT_TRUE(page.drew("zzz")) << "an unknown value previews as itself";
  put_text(f->options[0].value, "b");
  page.frame(row(&f, 0));
  EXPECT_TRUE(page.drew("b")) << "an empty label previews the value";
}

// A click on the disabled switch leaves the log empty, yet hovering it must still show the
// description, as that is where the user learns what the option is waiting for.
TEST_F(ModPages, ADisabledOptionNeverReachesTheProvider) {
  ModTestFeature* f = &mods.add_feature("pkg", "f", "F");
  RecompLauncherCModOption& o = mods.add_option(*f, "flag", "Flag", 0, "false");
  o.disabled = 1;
  put_text(o.description, "Needs the other add-on.");
  page.click("Flag", row(&f, 0));
  EXPECT_TRUE(mods.log.empty());
  page.hover("Flag", 60, row(&f, 0));
  EXPECT_TRUE(page.drew("Needs the other add-on."));
}

TEST_F(ModPages, ARefusedValueLeavesTheReason) {
  ModTestFeature* f = &mods.add_feature("pkg", "f", "F");
  mods.add_option(*f, "flag", "Flag", 0, "false");
  // A refusal is named by operation and id, so only setting "flag" fails while other calls go
  // through.
  mods.refuse = {"set:flag"};
  mods.error = "Locked by the host.";
  page.click("Flag", row(&f, 0));
  EXPECT_STREQ(model.m->status_line, "Locked by the host.");
  // A provider may have no last_error function at all. The row must then fall back to its general
  // sentence and must not call through the null pointer.
  mods.table.last_error = nullptr;
  page.click("Flag", row(&f, 0));
  EXPECT_STREQ(model.m->status_line, "The mod operation failed.");
  mods.refuse.clear();
  page.click("Flag", row(&f, 0));
  EXPECT_STREQ(model.m->status_line, "") << "the stored value replaces the refusal";
}

// A refusal is kept whole, a long archive name and all; one longer than the
// line holds keeps its reason whole, the name shortened in the middle.
TEST_F(ModPages, ALongRefusalKeepsItsReason) {
  // Each letter takes three bytes, so the name starts at 186 bytes and the whole first message is
  // 15 + 186 + 8 + 73 = 282 bytes, which fits. The 1600 letters added later bring the name alone
  // to 4986 bytes, which forces the shortening.
  std::string name;
  for (int i = 0; i < 62; i++) name += "\xE6\x97\xA5";  // 62 Japanese letters
  const std::string reason = ": invalid or unsupported manifest field 'format_version' = '2' on line 12";
  mods.refuse = {"install"};
  mods.error = "Cannot install " + name + ".snesmod" + reason;
  on_mod_package_picked(model.m, &mods.table, "/x/a.snesmod");
  EXPECT_EQ(std::string(model.m->status_line), mods.error);
  for (int i = 0; i < 1600; i++) name += "\xE6\x97\xA5";
  mods.error = "Cannot install " + name + ".snesmod" + reason;
  on_mod_package_picked(model.m, &mods.table, "/x/a.snesmod");
  const std::string line = model.m->status_line;
  // Strictly less, because the terminating zero needs a place in the array too.
  EXPECT_LT(line.size(), sizeof model.m->status_line);
  EXPECT_EQ(line.rfind("Cannot install \xE6\x97\xA5", 0), 0u) << line;
  // These three bytes are the ellipsis that marks the cut in the name.
  EXPECT_NE(line.find("\xE2\x80\xA6"), std::string::npos) << line;
  // The 11 bytes before the reason are one whole letter (3) and ".snesmod" (8). The line must
  // therefore end with the end of the name, the extension and the full reason.
  EXPECT_EQ(line.substr(line.size() - reason.size() - 11), "\xE6\x97\xA5.snesmod" + reason) << line;
  EXPECT_EQ(utf8_shown_string(line.c_str()).find("\xEF\xBF\xBD"), std::string::npos) << "no letter cut in two";
  // A short one as it is.
  mods.error = "Cannot install a.snesmod" + reason;
  on_mod_package_picked(model.m, &mods.table, "/x/a.snesmod");
  EXPECT_EQ(std::string(model.m->status_line), mods.error);
}

// Each action replaces the line: a later success clears an old refusal.
TEST_F(ModPages, ASuccessReplacesAnOldRefusal) {
  mods.add_package("pkg", "Package");
  mods.drop_feature_slots();  // the packages page then offers "Enabled"
  // Put in by hand so that the empty line at the end can only be the work of the successful
  // action.
  put_text(model.m->status_line, "An old refusal.");
  page.click("Enabled", packages());
  EXPECT_EQ(mods.log.back(), "package-enable pkg");
  EXPECT_STREQ(model.m->status_line, "");
}

// With false as its last argument draw_psx_runtime_group only counts the options that belong to a
// group. Without a "pgxp" feature, "video.pgxp_x" counts under Display (1) and not under PGXP
// tuning (0); once that feature exists the two numbers change places. "audio.volume" goes to Audio
// although it sits in the video feature.
TEST_F(ModPages, RuntimeGroupsFollowTheRuleTable) {
  ModTestFeature& s = mods.add_feature("psx.runtime.settings", "video", "Video");
  mods.add_option(s, "video.pgxp_x", "X", 0, "false");
  mods.add_option(s, "audio.volume", "Volume", 2, "1");
  EXPECT_EQ(draw_psx_runtime_group(model.m, "video", "Display", nullptr, false), 1);
  EXPECT_EQ(draw_psx_runtime_group(model.m, "video", "PGXP tuning", nullptr, false), 0);
  EXPECT_EQ(draw_psx_runtime_group(model.m, "video", "Audio", nullptr, false), 1);
  mods.add_feature("psx.runtime.settings", "pgxp", "PGXP");
  EXPECT_EQ(draw_psx_runtime_group(model.m, "video", "PGXP tuning", nullptr, false), 1);
  EXPECT_EQ(draw_psx_runtime_group(model.m, "video", "Display", nullptr, false), 0);
  page.frame([&] { draw_psx_runtime_group(model.m, "video", "PGXP tuning", nullptr, false); });
  EXPECT_EQ(page.text(), "") << "counting draws nothing";
  // The section function does draw, so the label of the option counted above appears now.
  page.frame([&] { draw_psx_runtime_section(model.m, "video", "PGXP tuning"); });
  EXPECT_TRUE(page.drew("X"));
}

// The packages page.
TEST_F(ModPages, NoPackagesSaySo) {
  page.frame(packages());
  EXPECT_TRUE(page.drew("No matching packages."));
  EXPECT_TRUE(page.drew("Install or select a package to configure it."));
}

// Without the host's mods the page says why above the list, in warn.
TEST_F(ModPages, TheHostsReasonForNoModsLeadsThePage) {
  page.frame(packages());
  EXPECT_FALSE(page.drew("Mods are unavailable")) << "no reason, no line";
  model.m->mods_note = "this build was made without the game image's SHA-256 digest.";
  page.frame(packages());
  EXPECT_TRUE(page.drew("Mods are unavailable: this build was made without the game image's SHA-256 digest."))
      << page.text();
  const std::string text = page.text();
  EXPECT_LT(text.find("Mods are unavailable"), text.find("No matching packages.")) << text;
}

// The selection is an index into the provider's packages, not into the filtered list. Searching
// "alpha" takes Beta out of the list, but index 1 stays selected, so the name can still be drawn
// by the detail.
TEST_F(ModPages, ASearchThatHidesTheSelectedPackageKeepsItsDetail) {
  mods.add_package("pkg.a", "Alpha");
  mods.add_package("pkg.b", "Beta");
  model.m->mods_selected_package = 1;
  put_text(model.m->mods_search, "alpha");
  page.frame(packages());
  EXPECT_EQ(model.m->mods_selected_package, 1);
  EXPECT_TRUE(page.drew("Beta")) << "in the detail";
}

TEST_F(ModPages, RemovalMovesTheSelectionUp) {
  const struct {
    // Removing the first of four packages leaves the selection at 0, as it can't go lower.
    // Removing the last, at 3, moves it to 2, the last index of the three that remain; left at 3
    // it would point past the end.
    int start, after;
  } cases[] = {{0, 0}, {3, 2}};
  for (const auto& c : cases) {
    mods.packages.clear();
    for (const char* id : {"a", "b", "c", "d"}) mods.add_package(id, id);
    model.m->mods_selected_package = c.start;
    page.click("Remove", packages());  // opens the question
    EXPECT_TRUE(page.drew("from this installation?"));
    page.click("Remove", packages());  // the question's own button, drawn last
    EXPECT_EQ(model.m->mods_selected_package, c.after) << c.start;
    EXPECT_EQ(mods.packages.size(), 3u);
  }
}

// The combo is offered only when there is something to choose: a single version draws none, and a
// second one added to the same package brings it up on the next frames.
TEST_F(ModPages, OneVersionGivesNoVersionCombo) {
  ModTestPackage& p = mods.add_package("pkg.a", "Alpha");
  put_text(p.record.version, "1.0");
  p.versions = {"1.0"};
  page.frames(2, packages());
  ImRect r;
  EXPECT_FALSE(page.rect("##mod_version", &r));
  mods.packages[0].versions = {"1.0", "0.9"};
  page.frames(2, packages());
  EXPECT_TRUE(page.rect("##mod_version", &r));
}

TEST_F(ModPages, InstallButtonTexts) {
  mods.add_package("pkg.a", "Alpha");
  page.frame(packages());
  EXPECT_TRUE(page.drew("Install .tarmod"));
  // Without an extension from the provider, the archive kind falls back to ".tarmod", the same
  // text the fake's own extension gave above.
  mods.table.archive_extension = nullptr;
  EXPECT_EQ(mod_archive_kind(&mods.table).pattern, "*.tarmod");
  mods.table.archive_extension = ".snesmod";
  page.frame(packages());
  EXPECT_TRUE(page.drew("Install .snesmod"));
  // A copy with only the id changed, so the descriptor the model came with stays as it was. The
  // model then points at this local, which has to live until the last frame of the test is drawn.
  SystemDescriptor ps2 = *model.m->system;
  ps2.id = "ps2";
  model.m->system = &ps2;
  page.frame(packages());
  EXPECT_FALSE(page.drew("Install .snesmod"));
}

// The provider holds seven packages here, yet the page reports none: these ids are left out of the
// list by the page itself.
TEST_F(ModPages, BuiltInPlayStationPackagesAreNeverListed) {
  for (const char* id : {"psx.enhancement.crt-filter", "psx.enhancement.image-filtering",
                         "psx.enhancement.internal-resolution", "psx.enhancement.pgxp",
                         "psx.enhancement.enhanced-audio", "psx.feature.rewind", "psx.runtime.settings"})
    mods.add_package(id, id);
  page.frame(packages());
  EXPECT_TRUE(page.drew("No matching packages.")) << page.text();
}

// While the provider has its feature functions, switching belongs to the features and the package
// shows neither its state nor an "Enabled" box. With those functions dropped the package itself is
// the unit, and both come back.
TEST_F(ModPages, FeatureModeHidesTheSwitchMarksAndOptions) {
  ModTestPackage& p = mods.add_package("pkg.a", "Alpha");
  p.record.option_count = 1;
  page.frame(packages());
  EXPECT_FALSE(page.drew("[enabled]"));
  EXPECT_FALSE(page.drew("[disabled]"));
  EXPECT_FALSE(page.drew("Enabled"));
  mods.drop_feature_slots();
  page.frame(packages());
  EXPECT_TRUE(page.drew("[disabled]"));
  EXPECT_TRUE(page.drew("Enabled"));
}

// The address comes from the package, so the page makes a link only of a web address. A script, a
// local file and a name without a scheme are drawn as plain text with nothing to click. The check
// applies to links of a package; a resource's folder does reach the opener as a file address, as
// ModFolders shows.
TEST_F(ModPages, OnlyWebAddressesAreLinks) {
  for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "example.org", "https://example.org/x"}) {
    g_opened.clear();
    mods.packages.clear();
    put_text(mods.add_package("pkg.a", "Alpha").record.source_url, address);
    page.frames(2, packages());
    ImRect r;
    const bool link = page.rect("Project page", &r);
    if (link) page.click("Project page", packages());
    if (std::string(address).rfind("https", 0) == 0) {
      EXPECT_TRUE(link);
      EXPECT_EQ(g_opened, (std::vector<std::string>{address}));
    } else {
      EXPECT_FALSE(link) << address;
      EXPECT_TRUE(page.drew("Project page")) << "plain text";
      EXPECT_TRUE(g_opened.empty()) << address;
    }
  }
}

TEST_F(ModPages, TwoAuthorLinksAreDrawn) {
  ModTestPackage& p = mods.add_package("pkg.a", "Alpha");
  put_text(p.record.author, "Ann and Bob");
  put_text(p.record.links.items[0].label, "Ann");
  put_text(p.record.links.items[0].address, "https://ann.example");
  put_text(p.record.links.items[1].label, "Bob");
  put_text(p.record.links.items[1].address, "https://bob.example");
  p.record.links.count = 2;
  page.frames(2, packages());
  ImRect r;
  // rect finds items that can be clicked, while plain text is only drawn. Finding both names this
  // way shows that each became a link of its own, not just part of the author's text.
  EXPECT_TRUE(page.rect("Ann", &r));
  EXPECT_TRUE(page.rect("Bob", &r));
}

// The features page.
TEST_F(ModPages, HiddenFeaturesShowOnlyWhileEnabledAndNotHonoured) {
  ModTestFeature& f = mods.add_feature("pkg", "h", "Hidden one");
  f.record.hidden = 1;
  page.frame(features());
  EXPECT_FALSE(page.drew("Hidden one"));
  mods.features[0].record.enabled = 1;
  page.frame(features());
  EXPECT_TRUE(page.drew("Hidden one"));
  mods.table.flags[0] = 1;
  page.frame(features());
  EXPECT_FALSE(page.drew("Hidden one"));
  EXPECT_TRUE(page.drew("No mod features installed."));
}

TEST_F(ModPages, DisableAllRollsBackWhenOneRefuses) {
  for (const char* id : {"a", "b", "c"}) mods.add_feature("pkg", id, id).record.enabled = 1;
  // This feature is enabled too but appears in neither log: "Disable all" passes over the
  // runtime's own settings.
  mods.add_feature("psx.runtime.settings", "video", "Video").record.enabled = 1;
  // The key "enable:b" refuses a change of b in either direction, so here it stops the attempt to
  // disable it.
  mods.refuse = {"enable:b"};
  mods.error = "b is required by c.";
  page.click("Disable all", features());
  // The log records attempts, refused ones included. a goes off, b refuses, a is put back on and c
  // is never tried, so a failed "Disable all" leaves the features as they were.
  EXPECT_EQ(mods.log, (std::vector<std::string>{"disable a", "disable b", "enable a"}));
  EXPECT_EQ(mods.features[0].record.enabled, 1u);
  EXPECT_STREQ(model.m->status_line, "b is required by c.");
  mods.refuse.clear();
  mods.log.clear();
  page.click("Disable all", features());
  EXPECT_EQ(mods.log, (std::vector<std::string>{"disable a", "disable b", "disable c"}));
  EXPECT_STREQ(model.m->status_line, "All mod features disabled. Changes apply on PLAY.");
}

TEST_F(ModPages, ResourcesShowTheirStateAndClear) {
  ModTestFeature& f = mods.add_feature("pkg", "f", "F");
  put_text(mods.add_resource(f, "req", "Required file", true).file_patterns, "*.png,*.jpg");
  RecompLauncherCModResource& opt = mods.add_resource(f, "opt", "Optional file", false);
  put_text(opt.path, "/x/opt.bin");
  page.frames(2, features());
  EXPECT_TRUE(page.drew("Not selected"));
  EXPECT_TRUE(page.drew("Optional file (optional)"));
  const char* const patterns[] = {"*.png", "*.jpg"};
  char described[512];
  // The expected text is built with the launcher's own helper, so the test follows its wording and
  // checks only that the patterns "*.png,*.jpg" were split and passed to it.
  describe_file_filters(patterns, 2, described, sizeof described);
  EXPECT_TRUE(page.drew(std::string("File types: ") + described)) << page.text();
  ImRect r;
  ASSERT_TRUE(page.rect("Clear selection", &r));
  // First and last occurrence are the same, so the button is drawn once. Clearing sends the
  // provider an empty path.
  EXPECT_EQ(page.text().find("Clear selection"), page.text().rfind("Clear selection")) << "only the optional one";
  page.click("Clear selection", features());
  EXPECT_EQ(mods.log.back(), "path f.opt=");
  EXPECT_STREQ(model.m->status_line, "Optional file selection cleared. Changes apply on PLAY.");
}

// The features page over a single directory resource, with real folders under the temporary
// directory. The model is made in SetUp after the base has prepared that directory, and released
// in TearDown before the base cleans up.
class ModFolders : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    model = std::make_unique<PartsModel>();
    model->m->mod_provider = &mods.table;
    g_opened.clear();
    launcher_set_open_url_hook(record_open, nullptr);
    ModTestFeature& f = mods.add_feature("pkg", "f", "F");
    put_text(mods.add_resource(f, "dir", "Pack folder", false).format, "directory");
  }
  void TearDown() override {
    launcher_set_open_url_hook(nullptr, nullptr);
    model.reset();
    HostTempDir::TearDown();
  }
  // Stores the path on the only resource and presses its button on a fresh page, so one test can
  // call this several times without input or frames left from the call before.
  void open(const std::string& path) {
    put_text(mods.features[0].resources[0].path, path.c_str());
    PartsPage page;
    page.click("Open folder", [&] { draw_mod_features(model->m, &parts_theme()); });
  }
  std::unique_ptr<PartsModel> model;
  ModTestProvider mods;
};

// The folder name has a space and a two-byte letter. The space must become %20 and the letter
// %C3%A9, byte by byte, while the slashes stay. Only the tail is compared in full, as the start
// depends on the temporary directory.
TEST_F(ModFolders, TheFolderReachesTheOpenerAsAFileUri) {
  const std::string folder = dir_ + "/a b/\xC3\xA9";
  std::filesystem::create_directories(folder);
  open(folder);
  ASSERT_EQ(g_opened.size(), 1u);
  EXPECT_EQ(g_opened[0].rfind("file:///", 0), 0u);
  const std::string tail = "/a%20b/%C3%A9";
  EXPECT_EQ(g_opened[0].substr(g_opened[0].size() - tail.size()), tail) << g_opened[0];
  EXPECT_STREQ(model->m->status_line, "Pack folder opened.");
}

// Two different refusals: a path that exists but is a regular file gets the page's own sentence,
// and a missing path gets the system's text for ENOENT. The opener is reached in neither case.
TEST_F(ModFolders, FilesAndMissingPathsAreNotOpened) {
  std::ofstream(dir_ + "/file") << "x";
  open(dir_ + "/file");
  EXPECT_STREQ(model->m->status_line, "Could not open folder: The selected folder does not exist.");
  open(dir_ + "/missing");
  EXPECT_EQ(std::string(model->m->status_line), std::string("Could not open folder: ") + std::strerror(ENOENT));
  EXPECT_TRUE(g_opened.empty());
}

}  // namespace

namespace {

// Every draw function of the view and its pages over no provider, the
// host's fake SNES provider and a rich fake: the frames end without an
// ImGui assert (the headless fixture fails the test on one).
TEST(ModDrawSmoke, EveryPageOverEveryProvider) {
  ModTestProvider rich;
  rich.add_feature("pkg", "inputs", "Inputs", "Controls");
  rich.add_feature("pkg", "osd", "OSD").record.enabled = 1;
  rich.add_feature("psx.runtime.settings", "video", "Video");
  rich.add_feature("psx.enhancement.pgxp", "pgxp", "PGXP");
  // Index 2 is the video feature, the third one added above. The options go in by index or
  // reference only after the last add_feature.
  rich.add_option(rich.features[2], "video.dithering", "Dithering", 0, "false");
  ModTestFeature& f = rich.features[0];  // no more features are added
  f.record.needs_attention = 1;
  f.record.experimental = 2;
  f.record.camera_controls = 1;
  f.record.enabled = 1;
  put_text(f.record.status, "Needs a file");
  put_text(f.record.source_url, "https://example.org");
  rich.add_option(f, "b", "B", 0, "true");
  rich.add_option(f, "c", "C", 1, "x").choice_count = 1;
  f.choices["c"] = {choice("x", "X")};
  rich.add_option(f, "t", "T", 3, "text");
  rich.add_option(f, "k", "K", 4, "key:4,wheel:up");
  RecompLauncherCModOption& n = rich.add_option(f, "n", "N", 2, "5");
  // A slider with a scale takes another drawing path than the stepped number of the tests above.
  n.min = 0, n.max = 10, n.slider = 1, n.scale = 10;
  put_text(rich.add_resource(f, "r", "R", true).format, "file-or-directory");
  RecompLauncherCModIssue issue{};
  issue.severity = 2;
  put_text(issue.message, "Conflicts");
  put_text(issue.other_feature, "other");
  f.issues = {issue};
  rich.add_package("pkg", "Package").versions = {"1", "2"};
  rich.load_errors.resize(2);

  // Variant 0 has no provider, variant 1 keeps the one PartsModel comes with, and variant 2 uses
  // the rich fake. Each gets a new model and page.
  for (int variant = 0; variant < 3; ++variant) {
    PartsModel model;
    if (variant == 0) model.m->mod_provider = nullptr;
    if (variant == 2) model.m->mod_provider = &rich.table;
    model.m->rom_patch_offered = 1;
    PartsPage page;
    for (int choice_page = 0; choice_page < 2; ++choice_page) {
      model.m->mods_page_selection = choice_page;
      // The pages are also called directly, so each one is drawn whatever the view has selected.
      // The second frame runs over the state the first one left.
      page.frames(2, [&] {
        draw_mods_view(model.m, &parts_theme());
        draw_mod_features(model.m, &parts_theme());
        draw_mod_packages(model.m, &parts_theme());
        draw_quick_mods(model.m);
        draw_mod_addon_feature(model.m, "psx.enhancement.pgxp");
        draw_psx_runtime_section(model.m, "video", "Image");
      });
    }
  }
}

}  // namespace
