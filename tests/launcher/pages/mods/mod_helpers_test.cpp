// The mods pages' shared helpers over plain fake providers: order and
// search, the picture preset, the commit before play, the resources and
// their prompts, Quick Mods, the binding editor and the numeric editor.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "launcher/content/pickers/file_picker.h"
#include "launcher/pages/mods/mod_binding_editor.h"
#include "launcher/pages/mods/mod_helpers.h"
#include "launcher/pages/mods/mod_options.h"
#include "launcher/pages/mods/mod_resources.h"
#include "launcher/pages/page_draws.h"
#include "launcher/shell/text_capture.h"
#include "tests/launcher/content/pickers/fake_pickers.h"
#include "tests/launcher/pages/mods/mod_test_provider.h"
#include "tests/launcher/pages/page_parts_fixture.h"
#include "tests/launcher/pages/page_parts_models.h"

namespace {

// Tests the mods pages' helpers in two ways: plain functions get hand-built records, and drawn
// editors run in a simulated page whose text and item rectangles are read back. A fake provider
// holds the features, logs the changes asked of it and can be told to refuse a named operation, so
// tests compare its log, its records and the model's status line. The binding and number editors
// return true when they have written a new value to the out buffer; the test bodies store it back
// in the option, as a caller has to. Capture state is shared by all binding editors, so its
// fixture clears it before and after each test.
RecompLauncherCModFeature feature(const char* group, const char* id, const char* name, const char* package = "p") {
  RecompLauncherCModFeature f{};
  put_text(f.group, group);
  put_text(f.feature_id, id);
  put_text(f.feature_name, name);
  put_text(f.package_id, package);
  return f;
}

TEST(ModOrder, AdvancedLastAndDebugServerLastInItsGroup) {
  // The names are chosen to mislead a plain sort: "Aardvark" comes last because its group is
  // Advanced, and "A debug" comes after "Mixer" because of its feature id. The empty group leads,
  // and the two equal "Bass" entries are ordered by package id, p before q.
  std::vector<RecompLauncherCModFeature> v = {feature("Advanced", "a", "Aardvark"), feature("Zeta", "z", "Z"),
                                              feature("Audio", "debug-server", "A debug"),
                                              feature("Audio", "m", "Mixer"), feature("", "g", "General"),
                                              feature("Audio", "b", "Bass", "q"), feature("Audio", "b", "Bass", "p")};
  mod_sort_features(v);
  std::vector<std::string> ids;
  for (const auto& f : v) ids.push_back(std::string(f.feature_id) + "@" + f.package_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"g@p", "b@p", "b@q", "m@p", "debug-server@p", "z@p", "a@p"}));
}

TEST(ModOrder, EqualFeaturesKeepTheirOrder) {
  std::vector<RecompLauncherCModFeature> v;
  for (int i = 0; i < 9; ++i) {
    v.push_back(feature("G", "same", "Same"));
    v.back().enabled = (uint32_t)i;  // a mark the order does not read
  }
  mod_sort_features(v);
  // Still 0 to 8 in a row only if the sort is stable; one that swaps equal records would mix the
  // marks.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(v[(size_t)i].enabled, (uint32_t)i);
}

// A version set after a name that ends in a number (the built-in HD mode 7
// package is version 1) reads apart from the name.
TEST(ModOrigin, TheFromLineNamesThePackageAndItsVersionApart) {
  // A leading v or V is dropped only before a digit: "v2.1" becomes 2.1, while "vintage" stays
  // whole. An empty name falls back to the package id, and an empty version leaves out the comma
  // and what follows.
  const struct {
    const char* name;
    const char* id;
    const char* version;
    const char* line;
  } cases[] = {
      {"High-resolution Mode 7", "snes-hd-mode7", "1", "From High-resolution Mode 7, version 1"},
      {"Widescreen", "ws", "v2.1", "From Widescreen, version 2.1"},
      {"Widescreen", "ws", "V3", "From Widescreen, version 3"},
      {"Vivid", "vivid", "vintage", "From Vivid, version vintage"},
      {"", "pkg.id", "0.9", "From pkg.id, version 0.9"},
      {"Named", "pkg.id", "", "From Named"},
      {"", "pkg.id", "", "From pkg.id"},
  };
  for (const auto& c : cases) {
    RecompLauncherCModFeature f = feature("G", "f", "Feature", c.id);
    put_text(f.package_name, c.name);
    put_text(f.package_version, c.version);
    EXPECT_EQ(mod_feature_origin_line(f), c.line);
  }
}

TEST(ModSearch, MaturityAndRequiresTextAreSearched) {
  RecompLauncherCModFeature f = feature("Video", "crt", "CRT look");
  put_text(f.description, "Scanlines. Requires OpenGL");
  // A null or empty search text means no filter, so the feature matches.
  EXPECT_TRUE(mod_feature_matches_search(nullptr, &f));
  EXPECT_TRUE(mod_feature_matches_search("", &f));
  EXPECT_TRUE(mod_feature_matches_search("requires opengl", &f));
  // The word occurs only in the group, so this shows that the group is searched and that case is
  // ignored there.
  EXPECT_TRUE(mod_feature_matches_search("VIDEO", &f));
  // The maturity word is not part of the stored text. It becomes searchable only once the flag
  // below is set: 1 for experimental, 2 for developer.
  EXPECT_FALSE(mod_feature_matches_search("experimental", &f));
  // The feature list folds case as the package list does, for every script.
  RecompLauncherCModFeature named = feature("Musik", "m", "\xC3\x96zel M\xC3\xBCzik");  // Özel Müzik
  // The letter is more than one byte in UTF-8, so folding case byte by byte over ASCII would miss
  // this match.
  EXPECT_TRUE(mod_feature_matches_search("\xC3\xB6zel", &named));                       // özel
  EXPECT_TRUE(mod_feature_matches_search("M\xC3\x9CZIK", &named));                      // MÜZIK
  f.experimental = 1;
  EXPECT_TRUE(mod_feature_matches_search("experimental", &f));
  f.experimental = 2;
  EXPECT_TRUE(mod_feature_matches_search("developer", &f));
}

class ModModel : public testing::Test {
 protected:
  // Both members are built before the constructor body runs, so the provider's table exists when
  // the model receives its address.
  explicit ModModel(bool playstation = false) : model(playstation) { model.m->mod_provider = &mods.table; }
  LauncherModel* m() { return model.m; }
  PartsModel model;
  ModTestProvider mods;
};

class PsxPreset : public ModModel {
 protected:
  PsxPreset() : ModModel(true) {
    m()->renderer_row_offered = 1;
    m()->frame_interpolation_offered = 1;
    m()->resolution_controls_offered = 0;  // no list of the title's own
    // Tests address the features by index: 0 is the settings, 1 the resolution and 2 the image
    // filter. The order of these calls must therefore stay as it is.
    ModTestFeature& s = mods.add_feature("psx.runtime.settings", "video", "Video");
    mods.add_option(s, "video.dithering", "Dithering", 1, "on").choice_count = 2;
    // The two choices match the choice_count of 2 given above; the count and the list have to
    // change together.
    s.choices["video.dithering"] = {choice("on"), choice("fine")};
    mods.add_option(s, "video.bloom", "Bloom", 2, "0");
    ModTestFeature& r = mods.add_feature("psx.enhancement.internal-resolution", "internal-resolution", "Res");
    mods.add_option(r, "resolution", "Resolution", 0, "1x");
    ModTestFeature& filter = mods.add_feature("psx.enhancement.image-filtering", "image-filtering", "Filter");
    // Off at the start, so an enabled value of 1 later can only be the preset's doing.
    filter.record.enabled = 0;
  }
  static RecompLauncherCModChoice choice(const char* v) {
    RecompLauncherCModChoice c{};
    put_text(c.value, v);
    return c;
  }
};

TEST_F(PsxPreset, AnExcludedRowIsNeitherCountedNorApplied) {
  EXPECT_EQ(psx_preset_row_count(m()), 3);
  // A disabled option drops out of the preset entirely: the count falls from 3 to 2, and applying
  // Best must not write to it.
  mods.features[0].options[0].disabled = 1;
  EXPECT_EQ(psx_preset_row_count(m()), 2);
  ASSERT_TRUE(psx_preset_available(m()));
  ASSERT_TRUE(psx_preset_apply(m(), true));
  for (const std::string& line : mods.log) EXPECT_EQ(line.find("video.dithering"), std::string::npos) << line;
  // Best would have turned this into "fine", so "on" shows that the row was passed over.
  EXPECT_STREQ(mods.features[0].options[0].value, "on");
}

TEST_F(PsxPreset, BestWithAResolutionListSelects1080AndLeavesTheRowAlone) {
  static const char* const names[] = {"Native", "2x", "1080p"};
  // Runs parallel to the names: "1080p" at index 2 has the value 1080, and it is this value, not
  // the index, that ends up in the settings.
  static const int32_t values[] = {1, 2, 1080};
  m()->resolution_controls_offered = 1;
  m()->internal_resolution_names = names;
  m()->internal_resolution_values = values;
  m()->internal_resolution_count = 3;
  ASSERT_TRUE(psx_preset_apply(m(), true)) << m()->status_line;
  EXPECT_EQ(m()->settings.internal_resolution, 1080);
  EXPECT_STREQ(mods.features[1].options[0].value, "1x") << "the resolution row is left alone";
  for (const std::string& line : mods.log) EXPECT_EQ(line.find("internal-resolution"), std::string::npos) << line;
  EXPECT_EQ(mods.features[2].record.enabled, 1u);
  // Both start as true, so a false afterwards proves that the function wrote its answer.
  bool raw = true, best = true;
  // Two rows and not three: with the title's own resolution list on offer, the mod's resolution
  // row no longer counts.
  EXPECT_EQ(psx_preset_state(m(), &raw, &best), 2);
  EXPECT_FALSE(raw);
  EXPECT_TRUE(best) << "Best";
}

TEST_F(PsxPreset, TheStateTellsFaithfulBestAndCustom) {
  // "on" with "1x" is faithful and "fine" with "4x" is best. The mix of "fine" and "1x" is
  // neither, which is the custom state: both flags false.
  struct Case {
    const char* dithering;
    const char* resolution;
    bool raw, best;
  } cases[] = {{"on", "1x", true, false}, {"fine", "4x", false, true}, {"fine", "1x", false, false}};
  for (const Case& c : cases) {
    put_text(mods.features[0].options[0].value, c.dithering);
    put_text(mods.features[1].options[0].value, c.resolution);
    bool raw = true, best = true;
    EXPECT_EQ(psx_preset_state(m(), &raw, &best), 3);
    EXPECT_EQ(raw, c.raw) << c.dithering << c.resolution;
    EXPECT_EQ(best, c.best) << c.dithering << c.resolution;
  }
}

TEST_F(PsxPreset, ARefusedRowStopsThePresetWithTheReason) {
  // A refusal is named by operation and id, here the write of one option. The preset must report
  // failure as soon as a row is refused and pass on the provider's own words.
  mods.refuse = {"set:video.bloom"};
  mods.error = "bloom is locked";
  EXPECT_FALSE(psx_preset_apply(m(), false));
  EXPECT_STREQ(m()->status_line, "bloom is locked");
}

TEST_F(ModModel, AFailingCommitLeavesTheReasonOnTheStatusLine) {
  mods.refuse = {"commit"};
  mods.error = "catalogue mismatch";
  EXPECT_FALSE(launcher_commit_mods_sync(m()));
  EXPECT_STREQ(m()->status_line, "catalogue mismatch");
  mods.error.clear();
  // With the callback itself gone, the helper must not call it and has to fall back to its general
  // message.
  mods.table.last_error = nullptr;
  EXPECT_FALSE(launcher_commit_mods_sync(m()));
  EXPECT_STREQ(m()->status_line, "The mod operation failed.");
  mods.refuse.clear();
  EXPECT_TRUE(launcher_commit_mods_sync(m()));
}

TEST(ModResources, PatternsDropEmptyPieces) {
  // Leading, doubled and trailing commas each produce an empty piece, which would be a useless
  // filter in the dialog. A null list counts as an empty one.
  EXPECT_EQ(mod_resource_patterns(",*.png,,*.jpg,"), (std::vector<std::string>{"*.png", "*.jpg"}));
  EXPECT_TRUE(mod_resource_patterns("").empty());
  EXPECT_TRUE(mod_resource_patterns(",,,").empty());
  EXPECT_TRUE(mod_resource_patterns(nullptr).empty());
}

// The resources' walk through the desktop dialog: a fake zenity answers
// the first request with a file and cancels the second.
class ModPrompts : public FakePickers {
 protected:
  void SetUp() override {
    FakePickers::SetUp();
    model = std::make_unique<PartsModel>();
    model->m->mod_provider = &mods.table;
    ModTestFeature& f = mods.add_feature("pkg", "tex", "Textures");
    mods.add_resource(f, "a", "First file", true);
    mods.add_resource(f, "b", "Second file", true);
  }
  void TearDown() override {
    // The model goes first and the base class last, the reverse of SetUp.
    model.reset();
    FakePickers::TearDown();
  }
  std::unique_ptr<PartsModel> model;
  ModTestProvider mods;
};

TEST_F(ModPrompts, TwoMissingFilesAreAskedForInTurn) {
  // The script leaves a marker file on its first run and prints a path. On the second run the
  // marker exists, so it exits with 1, which is how zenity reports a cancelled dialog.
  fake("zenity", "if [ -f '" + dir_ + "/once' ]; then exit 1; fi\n: > '" + dir_ + "/once'\n" + prints("/x/a.bin"));
  mod_feature_toggle(model->m, &mods.features[0].record, true);
  // Only the answered request reaches the provider. The cancelled one logs nothing, does not undo
  // the enable and shows up on the status line alone.
  EXPECT_EQ(mods.log, (std::vector<std::string>{"enable tex", "path tex.a=/x/a.bin"}));
  EXPECT_NE(runs().find("First file"), std::string::npos) << runs();
  EXPECT_NE(runs().find("Second file"), std::string::npos) << runs();
  EXPECT_STREQ(model->m->status_line, "Second file not selected. Select it under Files before PLAY.");
}

TEST_F(ModPrompts, AManagedResourceIsNeverAskedFor) {
  // The fake would answer if it were started, so an empty run list means that no dialog was opened
  // at all.
  fake("zenity", prints("/x/a.bin"));
  for (auto& r : mods.features[0].resources) put_text(r.format, "managed");
  mod_feature_toggle(model->m, &mods.features[0].record, true);
  EXPECT_EQ(runs(), "");
  // Asking for the resource directly is turned away too, and a null callback is accepted.
  pick_mod_feature_resource(model->m, "pkg", "tex", &mods.features[0].resources[0], nullptr);
  EXPECT_EQ(runs(), "");
}

TEST_F(ModPrompts, ARefusedPathKeepsTheProvidersReason) {
  fake("zenity", prints("/x/a.bin"));
  mods.refuse = {"path:a"};
  mods.error = "Not a texture pack.";
  // Each flag starts at the opposite of its expected value, so the test fails if the callback
  // never runs. The path is still handed over when the provider refuses it; verified carries the
  // refusal.
  bool called = false, verified = true;
  pick_mod_feature_resource(model->m, "pkg", "tex", &mods.features[0].resources[0], [&](const char* p, bool v) {
    called = p != nullptr;
    verified = v;
  });
  EXPECT_TRUE(called);
  EXPECT_FALSE(verified);
  EXPECT_STREQ(model->m->status_line, "Not a texture pack.");
}

TEST_F(ModModel, ATogglethatCannotEditNotesTheErrorAndChangesNothing) {
  m()->job_running = 1;  // mods cannot be edited while a job runs
  ModTestFeature& f = mods.add_feature("pkg", "f", "F");
  mod_feature_toggle(m(), &f.record, true);
  // The check comes before the provider is asked, so there is no enable in the log and the status
  // line gets the general text.
  EXPECT_TRUE(mods.log.empty());
  EXPECT_EQ(mods.features[0].record.enabled, 0u);
  EXPECT_STREQ(m()->status_line, "The mod operation failed.");
}

TEST_F(ModModel, QuickModsListsMarkedFeaturesAndTheNameToggles) {
  ModTestFeature& f = mods.add_feature("pkg", "f", "Marked feature");
  f.record.quick_mods = 1;
  mods.add_feature("pkg", "g", "Unmarked feature");
  // Marked as well, but it belongs to the runtime settings package, whose features Quick Mods
  // leaves out.
  mods.add_feature("psx.runtime.settings", "h", "Built in").record.quick_mods = 1;
  PartsPage page;
  auto body = [&] { draw_quick_mods(m()); };
  page.frame(body);
  EXPECT_TRUE(page.drew("Marked feature")) << page.text();
  EXPECT_FALSE(page.drew("Unmarked feature"));
  EXPECT_FALSE(page.drew("Built in"));
  ImRect box;
  ASSERT_TRUE(page.rect("##enabled", &box));
  // 40 pixels right of the box lies on the name, so the click shows that the name toggles the
  // feature and not just the box.
  const ImVec2 name(box.Max.x + 40.0f, box.GetCenter().y);  // the name beside its box
  ImGuiIO& io = ImGui::GetIO();
  // The pointer is moved and a frame drawn before the button goes down, so the item is already
  // hovered when the press arrives.
  io.AddMousePosEvent(name.x, name.y);
  page.frame(body);
  io.AddMouseButtonEvent(0, true);
  page.frame(body);
  io.AddMouseButtonEvent(0, false);
  page.frames(2, body);
  EXPECT_EQ(mods.log, (std::vector<std::string>{"enable f"}));
  EXPECT_EQ(mods.features[0].record.enabled, 1u);
}

// The binding editor: the capture is the run loop's record, filled here as
// its event step would.
class BindingEditor : public testing::Test {
 protected:
  BindingEditor() {
    mod_binding_capture_clear();
    put_text(option.label, "Fire");
    put_text(option.default_value, "key:44");
    option.kind = 4;
  }
  ~BindingEditor() override { mod_binding_capture_clear(); }
  std::function<void()> body() {
    return [this] {
      ImGui::PushID("opt");
      // A result is stored back into the option straight away, so the next frame draws the new
      // binding. Each commit is also kept, which lets tests tell one commit from several.
      if (qvx_mod_binding_editor(&option, out, sizeof out)) {
        results.push_back(out);
        put_text(option.value, out);
      }
      ImGui::PopID();
    };
  }
  RecompLauncherCModOption option{};
  char out[128] = {};
  std::vector<std::string> results;
  PartsPage page;
};

TEST_F(BindingEditor, TokenTexts) {
  // Compared with the library's own name for the scancode, so the test does not depend on how that
  // name is spelled.
  EXPECT_EQ(mod_binding_token_text("key:4"), SDL_GetScancodeName((SDL_Scancode)4));
  EXPECT_EQ(mod_binding_token_text("none"), "Add...");
  EXPECT_EQ(mod_binding_token_text(""), "Add...");
  EXPECT_EQ(mod_binding_token_text("mouse:1"), "Left mouse");
  EXPECT_EQ(mod_binding_token_text("mouse:5"), "Mouse X2");
  EXPECT_EQ(mod_binding_token_text("wheel:down"), "Wheel down");
  // A scancode out of range and an unknown prefix both come back as the token itself, so an odd
  // stored value stays visible.
  EXPECT_EQ(mod_binding_token_text("key:9999"), "key:9999");
  EXPECT_EQ(mod_binding_token_text("pad:3"), "pad:3");
}

TEST_F(BindingEditor, AKeyTokenShowsItsNameThenTwoEmptySlots) {
  put_text(option.value, "key:4");
  page.frame(body());
  const std::string name = SDL_GetScancodeName((SDL_Scancode)4);
  const size_t at = page.text().find(name);
  ASSERT_NE(at, std::string::npos) << page.text();
  // Each search begins after the previous hit, so the order is checked too: the key's name, then
  // one empty slot, then another.
  const size_t first = page.text().find("Add...", at), second = page.text().find("Add...", first + 1);
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
}

TEST_F(BindingEditor, RightClicksClearSlots) {
  struct Case {
    const char* value;
    int slot;
    const char* expected;
  } cases[] = {{"key:4,mouse:1", 0, "none,mouse:1"}, {"key:4,none,mouse:2", 2, "key:4"}};
  for (const Case& c : cases) {
    results.clear();
    put_text(option.value, c.value);
    const std::string label = mod_binding_token_text(c.slot == 0 ? "key:4" : "mouse:2");
    page.hover(label, 2, body());
    // Button 1 is the right one in this library; the left is 0.
    ImGui::GetIO().AddMouseButtonEvent(1, true);
    page.frame(body());
    ImGui::GetIO().AddMouseButtonEvent(1, false);
    page.frame(body());
    ASSERT_EQ(results.size(), 1u) << c.value;
    EXPECT_EQ(results[0], c.expected);
  }
}

TEST_F(BindingEditor, ACapturedTokenGoesIntoTheArmedSlot) {
  put_text(option.value, "key:4");
  page.click("Add...", body());  // the last "Add..." drawn: slot 2
  EXPECT_TRUE(page.drew("Press..."));
  // Plays the part of the event step: the token is written first and the capture disarmed after,
  // which is how the editor learns that a result is waiting.
  std::snprintf(launcher_text_capture()->text, sizeof launcher_text_capture()->text, "mouse:3");
  launcher_text_capture()->armed = false;
  page.frame(body());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], "key:4,none,mouse:3") << "an empty slot between two used ones stays";
  EXPECT_EQ(mod_binding_capture()->armed_id, 0u);
}

TEST_F(BindingEditor, AWheelStepWithoutWheelInputKeepsWaiting) {
  put_text(option.value, "key:4");
  option.wheel_allowed = 0;
  page.click("Add...", body());
  SDL_Event e{};
  e.type = SDL_EVENT_MOUSE_WHEEL;
  e.wheel.y = 1;
  // False means the event was not taken, so the capture stays armed and the slot still waits for a
  // usable input.
  EXPECT_FALSE(launcher_text_capture_event(&e));
  page.frame(body());
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(page.drew("Press..."));
  EXPECT_NE(mod_binding_capture()->armed_id, 0u);
}

TEST_F(BindingEditor, AnEditorNotDrawnIsClearedByTheNextOne) {
  put_text(option.value, "key:4");
  page.click("Add...", body());
  ASSERT_NE(mod_binding_capture()->armed_id, 0u);
  // No editor runs during these frames, so the abandoned capture has nothing to end it until
  // another editor is drawn.
  page.frames(3, [] {});
  RecompLauncherCModOption other = option;
  page.frame([&] {
    // A different id scope, so this editor does not mistake the armed slot for one of its own.
    ImGui::PushID("other");
    qvx_mod_binding_editor(&other, out, sizeof out);
    ImGui::PopID();
  });
  EXPECT_EQ(mod_binding_capture()->armed_id, 0u);
  EXPECT_FALSE(launcher_text_capture()->armed);
}

TEST_F(BindingEditor, ResetWritesTheDefault) {
  put_text(option.value, "mouse:2");
  page.click("Reset", body());
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], "key:44");
}

// The numeric editor.
TEST(ModNumbers, CommitSnapsOntoTheGridFromTheMinimum) {
  // The grid starts at the minimum: 3, 8, 13 and so on, so 14 goes down to 13. 200 is first
  // limited to 100, which is off the grid, and then goes down to 98, the last step that fits.
  EXPECT_EQ(mod_number_commit_value(14, 3, 100, 5), 13);
  EXPECT_EQ(mod_number_commit_value(200, 3, 100, 5), 98);
  EXPECT_EQ(mod_number_commit_value(-9, 3, 100, 5), 3);
  // A step of 0 means no grid and must not lead to a division by zero.
  EXPECT_EQ(mod_number_commit_value(7, 0, 10, 0), 7);
  // The span from the minimum to the maximum is 2^64 - 1, too large for a signed 64-bit number.
  // Its remainder by 1000 is 615, so the last grid value lies that far below the maximum.
  EXPECT_EQ(mod_number_commit_value(INT64_MAX, INT64_MIN, INT64_MAX, 1000), INT64_MAX - 615);
  // The grid starts at an even number and steps by 2, so 5 lies halfway between 4 and 6; the tie
  // goes down.
  EXPECT_EQ(mod_number_commit_value(5, INT64_MIN, INT64_MAX, 2), 4);
}

TEST(ModNumbers, SliderDecimals) {
  EXPECT_EQ(mod_slider_decimals(10), 1);
  EXPECT_EQ(mod_slider_decimals(19), 1);
  // The count changes between 19 and 20, not at the next power of ten: one step at scale 20 is
  // 0.05, which needs two digits.
  EXPECT_EQ(mod_slider_decimals(20), 2);
  EXPECT_EQ(mod_slider_decimals(100), 2);
  EXPECT_EQ(mod_slider_decimals(1000), 3);
}

TEST(ModMaturity, Texts) {
  EXPECT_STREQ(mod_maturity_badge(1), "EXPERIMENTAL");
  EXPECT_STREQ(mod_maturity_badge(2), "DEVELOPER");
  // Null means that there is nothing to show, both for maturity 0 and for a value beyond the known
  // ones, so callers have to test the result before using it as text.
  EXPECT_EQ(mod_maturity_badge(0), nullptr);
  EXPECT_EQ(mod_maturity_note(3), nullptr);
  EXPECT_NE(std::string(mod_maturity_note(2)).find("local build"), std::string::npos);
}

class NumberEditor : public testing::Test {
 protected:
  NumberEditor() {
    put_text(option.label, "Count");
    option.kind = 2;
    // With these limits the valid values are 3, 8, 13 and so on up to 98; the button tests below
    // count on this grid.
    option.min = 3;
    option.max = 100;
    option.step = 5;
  }
  std::function<void()> body(RecompLauncherCModOption* o, const char* id, bool low_latency = false) {
    // Holds a pointer to the option, so a later change to it shows in the next frame. The id scope
    // keeps the rows apart, and each commit is recorded as "id=value".
    return [this, o, id, low_latency] {
      ImGui::PushID(id);
      if (draw_mod_number_option(o, out, sizeof out, low_latency)) {
        commits.push_back(std::string(id) + "=" + out);
        put_text(o->value, out);
      }
      ImGui::PopID();
    };
  }
  RecompLauncherCModOption option{};
  char out[128] = {};
  std::vector<std::string> commits;
  PartsPage page;
};

TEST_F(NumberEditor, TextThatIsNotANumberEditsFromTheMinimum) {
  const char* texts[] = {"abc", "12px", ""};
  // A fresh id for each text, so that no edit state from the previous round carries over.
  const char* ids[] = {"t0", "t1", "t2"};
  for (int i = 0; i < 3; ++i) {
    commits.clear();
    put_text(option.value, texts[i]);
    page.click("+", body(&option, ids[i]));
    ASSERT_EQ(commits.size(), 1u) << texts[i];
    EXPECT_EQ(commits[0], std::string(ids[i]) + "=8") << "one step up from the minimum 3: " << texts[i];
  }
}

TEST_F(NumberEditor, TheStepButtonCommitsAtOnceOnTheGrid) {
  put_text(option.value, "8");
  page.click("+", body(&option, "a"));
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits[0], "a=13");
}

TEST_F(NumberEditor, ADraggedSliderCommitsOnceOnRelease) {
  // The slider form is drawn as "##integer" when the scale is 0; that is the item looked up below.
  option.slider = 1;
  option.scale = 0;
  option.step = 1;
  put_text(option.value, "10");
  auto b = body(&option, "s");
  page.frames(2, b);
  const ImVec2 at = page.centre("##integer");
  ImGuiIO& io = ImGui::GetIO();
  io.AddMousePosEvent(at.x, at.y);
  page.frame(b);
  io.AddMouseButtonEvent(0, true);
  page.frame(b);
  // Five moves of 20 pixels with the button held. The value changes along the way, but a commit
  // for each move would flood the caller with writes.
  for (int i = 1; i <= 5; ++i) {
    io.AddMousePosEvent(at.x + 20.0f * (float)i, at.y);
    page.frame(b);
  }
  EXPECT_TRUE(commits.empty()) << "nothing while dragging";
  io.AddMouseButtonEvent(0, false);
  // Further frames after the release show that the commit is not repeated.
  page.frames(3, b);
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_NE(commits[0], "s=10");
}

TEST_F(NumberEditor, TwoRowsKeepTheirOwnValues) {
  RecompLauncherCModOption other = option;
  put_text(option.value, "8");
  put_text(other.value, "23");
  // Both rows are drawn in one frame, so editor state that was not keyed by id would show the same
  // number twice.
  page.frame([&] {
    body(&option, "one")();
    body(&other, "two")();
  });
  EXPECT_TRUE(page.drew("8"));
  EXPECT_TRUE(page.drew("23"));
}

TEST_F(NumberEditor, TheAudioFormOnlyWithTheLowLatencyFlag) {
  option.min = 20;
  option.max = 180;
  option.step = 5;
  put_text(option.value, "60");
  page.frame(body(&option, "plain", false));
  const std::string plain = page.text();
  page.frame(body(&option, "audio", true));
  EXPECT_NE(page.text(), plain);
  // The flag alone is not enough: with a step of 10 in place of 5 the text is the plain form's
  // again.
  option.step = 10;
  page.frame(body(&option, "audio2", true));
  EXPECT_EQ(page.text(), plain);
}

TEST_F(NumberEditor, ScaledSliderShowsDecimalsAndPlainOneTheBox) {
  option.min = 0;
  option.max = 1000;
  option.step = 1;
  // The scale divides for display only: 250 / 100 is drawn as 2.50, with the two decimals that a
  // scale of 100 calls for. The stored text stays 250, which is what the box shows without the
  // slider.
  option.scale = 100;
  put_text(option.value, "250");
  option.slider = 1;
  page.frame(body(&option, "x"));
  EXPECT_TRUE(page.drew("2.50")) << page.text();
  option.slider = 0;
  page.frame(body(&option, "y"));
  EXPECT_TRUE(page.drew("250"));
  EXPECT_FALSE(page.drew("2.50"));
}

TEST_F(ModModel, AFailedInstallKeepsTheProvidersError) {
  mods.refuse = {"install"};
  mods.error = "Not a mod package.";
  on_mod_package_picked(m(), &mods.table, "/x/bad.tarmod");
  EXPECT_STREQ(m()->status_line, "Not a mod package.");
  mods.refuse.clear();
  on_mod_package_picked(m(), &mods.table, "/x/good.tarmod");
  EXPECT_STREQ(m()->status_line, "Package installed. Changes apply when you press PLAY.");
  mods.log.clear();
  // A null path is what a cancelled picker delivers; nothing may be installed, so the log stays
  // empty.
  on_mod_package_picked(m(), &mods.table, nullptr);
  EXPECT_TRUE(mods.log.empty());
}

TEST_F(ModModel, RuntimeSettingsGroupsKeepFirstSeenOrder) {
  ModTestFeature& f = mods.add_feature("psx.runtime.settings", "video", "Video", "Video");
  // The empty group and "Video", which is the feature's own group, are left out, and repeats count
  // once. That leaves Colour, Geometry and Effects in the order they first appear.
  for (const char* g : {"Colour", "", "Video", "Geometry", "Colour", "Video", "Geometry", "Effects"})
    put_text(mods.add_option(f, "o", "O", 0, "").group, g);
  EXPECT_EQ(runtime_settings_groups(m(), "video"), (std::vector<std::string>{"Colour", "Geometry", "Effects"}));
  // No feature has this id, so the result is an empty list and not an error.
  EXPECT_TRUE(runtime_settings_groups(m(), "audio").empty());
}

}  // namespace
