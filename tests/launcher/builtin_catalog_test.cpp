/*
 * Checks three sources of launcher mod entries through the same provider callback table: the
 * high-resolution Mode 7 entry wrapped around another provider, a generic catalogue of built-in
 * entries, and a widescreen entry built over a title's read and write callbacks. Calls go through
 * the table with its own context pointer, and the tests then look at the returned structures and
 * at the state behind them. That state is global (the host settings, g_inner, g_rec and g_title),
 * so tests that depend on it reset it before they start. The last test checks the widescreen width
 * calculation on its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/config/host_config.h"
#include "host/launcher/builtin_catalog.h"

namespace {

// An inner table of three packages and three features; it records what was
// forwarded to it.
struct Inner {
  // Stays -1 until a package query reaches the inner table, which shows whether the wrapper
  // answered by itself.
  int package_get_index = -1;
  std::string enabled_package;
  int commits = 0;
};
Inner g_inner;

// Serves as both the package count and the feature count of the inner table.
int32_t inner_count(void*) { return 3; }
// Records the index before the range check, so a forwarded out-of-range query is visible too. The
// output is filled even when the result is 0.
int32_t inner_package_get(void*, int32_t index, RecompLauncherCModPackage* out) {
  g_inner.package_get_index = index;
  std::memset(out, 0, sizeof *out);
  std::snprintf(out->id, sizeof out->id, "pkg%d", index);
  return index >= 0 && index < 3;
}
int32_t inner_feature_get(void*, int32_t index, RecompLauncherCModFeature* out) {
  std::memset(out, 0, sizeof *out);
  std::snprintf(out->feature_id, sizeof out->feature_id, "feat%d", index);
  std::snprintf(out->package_id, sizeof out->package_id, "pkg%d", index);
  return index >= 0 && index < 3;
}
int32_t inner_enable(void*, const char* package_id, int32_t) {
  g_inner.enabled_package = package_id;
  return 1;
}
int32_t inner_commit(void*, const char*) {
  g_inner.commits++;
  // The result 7 differs from the plain success value 1, so a test can see that the wrapper passes
  // the inner result through.
  return 7;
}

// Callbacks not assigned here stay null, so tests over this table should use only the operations
// it fills in.
RecompLauncherCModProvider inner_table() {
  RecompLauncherCModProvider t{};
  t.package_count = inner_count;
  t.package_get = inner_package_get;
  t.feature_count = inner_count;
  t.feature_get = inner_feature_get;
  t.enable = inner_enable;
  t.commit = inner_commit;
  return t;
}

class HdMode7 : public ::testing::Test {
 protected:
  void SetUp() override {
    config_defaults(&g_host_settings);
    g_settings_changed = false;
    g_inner = {};
  }
};

// With three inner packages the wrapper's own entry takes index 3, right after them, and the inner
// indices 0 to 2 keep their meaning.
TEST_F(HdMode7, AppendsItsPackageAfterTheInnerOnes) {
  const RecompLauncherCModProvider inner = inner_table();
  const RecompLauncherCModProvider* w = hd_mode7_wrap_provider(&inner);
  ASSERT_NE(w, &inner);
  EXPECT_EQ(w->package_count(w->context), 4);
  EXPECT_EQ(w->feature_count(w->context), 4);
  RecompLauncherCModPackage pkg;
  ASSERT_EQ(w->package_get(w->context, 3, &pkg), 1);
  EXPECT_STREQ(pkg.id, "snes-hd-mode7");
  EXPECT_STREQ(pkg.name, "High-resolution Mode 7");
  EXPECT_EQ(pkg.option_count, 2);
  // Still -1: the wrapper answered index 3 without asking the inner table.
  EXPECT_EQ(g_inner.package_get_index, -1);
  EXPECT_EQ(w->package_get(w->context, 4, &pkg), 0);
  // Index 4 is past the wrapper's entry and is forwarded unchanged, so the 0 comes from the inner
  // range check.
  EXPECT_EQ(g_inner.package_get_index, 4);
  ASSERT_EQ(w->package_get(w->context, 1, &pkg), 1);
  EXPECT_STREQ(pkg.id, "pkg1");
  // Package-level operations on another package go to the inner table.
  EXPECT_EQ(w->enable(w->context, "pkg2", 1), 1);
  EXPECT_EQ(g_inner.enabled_package, "pkg2");
  EXPECT_EQ(w->commit(w->context, "x.sfc"), 7);
  // Wrapping the wrapper changes nothing.
  EXPECT_EQ(hd_mode7_wrap_provider(w), w);
}

// With no inner provider the wrapper still returns a usable table: its entry moves to index 0,
// commit succeeds by itself, and last_error is left null, so callers must test that pointer before
// calling it.
TEST_F(HdMode7, WithoutARuntimeThereIsExactlyItsOwnEntry) {
  const RecompLauncherCModProvider* w = hd_mode7_wrap_provider(nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->package_count(w->context), 1);
  EXPECT_EQ(w->feature_count(w->context), 1);
  EXPECT_EQ(w->commit(w->context, ""), 1);
  RecompLauncherCModFeature f;
  ASSERT_EQ(w->feature_get(w->context, 0, &f), 1);
  EXPECT_STREQ(f.feature_id, "gpu-mode7");
  EXPECT_STREQ(f.package_id, "snes-hd-mode7");
  EXPECT_STREQ(f.group, "Presentation");
  EXPECT_EQ(w->feature_get(w->context, 1, &f), 0);
  EXPECT_EQ(w->last_error, nullptr);
}

// Switching goes straight to g_host_settings and raises g_settings_changed, through either the
// feature or the package callback.
TEST_F(HdMode7, EnableWritesTheHostSwitch) {
  const RecompLauncherCModProvider* w = hd_mode7_wrap_provider(nullptr);
  RecompLauncherCModFeature f;
  ASSERT_EQ(w->feature_enable(w->context, "snes-hd-mode7", "gpu-mode7", 0), 1);
  EXPECT_FALSE(g_host_settings.mode7_enabled);
  EXPECT_TRUE(g_settings_changed);
  // The feature structure is a snapshot, so it has to be fetched again after each switch to show
  // the new status.
  w->feature_get(w->context, 0, &f);
  EXPECT_STREQ(f.status, "Native resolution");
  EXPECT_EQ(f.enabled, 0u);
  // Lowered by hand so that the second switch has to raise it again.
  g_settings_changed = false;
  // Any non-zero flag means on; 5 is used to show that the value need not be 1.
  ASSERT_EQ(w->enable(w->context, "snes-hd-mode7", 5), 1);  // the package-level switch
  EXPECT_TRUE(g_host_settings.mode7_enabled);
  EXPECT_TRUE(g_settings_changed);
  w->feature_get(w->context, 0, &f);
  EXPECT_STREQ(f.status, "Enabled");
}

TEST_F(HdMode7, OptionsAnswerAtBothLevels) {
  // The value 12 differs from the default of 8, so the test can tell the current value from
  // default_value.
  g_host_settings.mode7_scale = 12;
  g_host_settings.mode7_supersample = 3;
  const RecompLauncherCModProvider* w = hd_mode7_wrap_provider(nullptr);
  RecompLauncherCModOption o;
  for (int level = 0; level < 2; level++) {
    SCOPED_TRACE(level);
    // Both levels write into the same o, so the checks on one option must come before the next get
    // call. Level 0 asks through the feature, level 1 through the package.
    auto get = [&](int32_t i) {
      return level ? w->package_option_get(w->context, "snes-hd-mode7", i, &o)
                   : w->feature_option_get(w->context, "snes-hd-mode7", "gpu-mode7", i, &o);
    };
    ASSERT_EQ(get(0), 1);
    EXPECT_STREQ(o.id, "scale");
    EXPECT_STREQ(o.label, "HD detail");
    EXPECT_STREQ(o.value, "12");
    EXPECT_STREQ(o.default_value, "8");
    // Kind 2 is the numeric option with a minimum, maximum and step; the catalogue's choice list
    // further down reports kind 1.
    EXPECT_EQ(o.kind, 2u);
    EXPECT_EQ(o.min, 1);
    EXPECT_EQ(o.max, 64);
    EXPECT_EQ(o.step, 1);
    ASSERT_EQ(get(1), 1);
    EXPECT_STREQ(o.id, "supersample");
    EXPECT_STREQ(o.value, "3");
    EXPECT_EQ(o.max, 4);
    EXPECT_EQ(get(2), 0);
  }
  EXPECT_EQ(w->feature_option_get(w->context, "snes-hd-mode7", nullptr, 0, &o), 1);  // no feature named
  // A null output pointer is refused even though the ids and the index are valid.
  EXPECT_EQ(w->feature_option_get(w->context, "snes-hd-mode7", "gpu-mode7", 0, nullptr), 0);
}

TEST_F(HdMode7, OptionValuesAreSmallDecimals) {
  const RecompLauncherCModProvider* w = hd_mode7_wrap_provider(nullptr);
  struct Case {
    const char* option;
    const char* value;
    int32_t accepted;
  };
  // Only plain digits within the option's range pass: 1 to 64 for scale, 1 to 4 for supersample.
  // "064" is read as decimal 64; read as octal it would be 52 and fail the comparison with atoi
  // below.
  const Case cases[] = {{"scale", "8", 1},       {"scale", "64", 1},      {"scale", "064", 1},
                        {"scale", "65", 0},      {"scale", "0", 0},       {"scale", "8a", 0},
                        {"scale", "", 0},        {"scale", "-8", 0},      {"supersample", "4", 1},
                        {"supersample", "5", 0}, {"supersample", "0", 0}, {"other", "2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + "=" + c.value);
    // No accepted row stores 2, so a refused value that was written anyway would show up as a
    // change.
    g_host_settings.mode7_scale = 2;
    g_host_settings.mode7_supersample = 2;
    g_settings_changed = false;
    EXPECT_EQ(w->feature_set_option(w->context, "snes-hd-mode7", "gpu-mode7", c.option, c.value), c.accepted);
    // A refused value must leave the changed flag down as well as the setting untouched.
    EXPECT_EQ(g_settings_changed, c.accepted == 1);
    const int32_t stored = std::string(c.option) == "scale" ? g_host_settings.mode7_scale : g_host_settings.mode7_supersample;
    EXPECT_EQ(stored, c.accepted ? std::atoi(c.value) : 2);
  }
  EXPECT_EQ(w->set_option(w->context, "snes-hd-mode7", "scale", "16"), 1);
  EXPECT_EQ(g_host_settings.mode7_scale, 16);
  EXPECT_EQ(w->feature_set_option(w->context, "snes-hd-mode7", "gpu-mode7", nullptr, "4"), 0);
}

// A catalogue of two entries over recording callbacks.
struct Recorded {
  // The two entries start in opposite states, so one listing shows both the "Disabled" and the
  // "Enabled" status.
  int enabled[2] = {0, 1};
  std::string option;
  std::string value;
};
Recorded g_rec;

int32_t rec_is_enabled(void*, int32_t entry) { return g_rec.enabled[entry]; }
// Stores the flag exactly as received, which lets a test see whether the catalogue normalised it.
int32_t rec_set_enabled(void*, int32_t entry, int32_t flag) {
  g_rec.enabled[entry] = flag;
  return 1;
}
// Not part of catalog(); a test assigns it when it needs writes to succeed.
int32_t rec_set_option(void*, int32_t, const char* option, const char* value) {
  g_rec.option = option;
  g_rec.value = value;
  return 1;
}

// The second choice has no label, to exercise the fallback to an empty string.
const BuiltinChoice kChoices[] = {{"a", "Alpha"}, {"b", nullptr}};
const BuiltinOption kOption[] = {{"mode", "Mode", "How", "a", kChoices, 2}};
// The first entry has an option and no group, the second a group and no options, so each exercises
// the other's missing part.
const BuiltinCatalogEntry kEntries[] = {{"p1", "f1", "One", "1", "first", kOption, 1, nullptr},
                                        {"p2", "f2", "Two", "2", "second", nullptr, 0, "Extras"}};

// Leaves the option callbacks unset. The provider table is stored inside the catalogue, so the
// returned copy must stay alive and in place for as long as a provider made from it is used.
BuiltinCatalog catalog() {
  BuiltinCatalog c{};
  c.entries = kEntries;
  c.entry_count = 2;
  c.author = "A";
  c.license = "L";
  c.project_page = "https://page";
  c.is_enabled = rec_is_enabled;
  c.set_enabled = rec_set_enabled;
  return c;
}

TEST(BuiltinCatalog, NeedsEntriesAndTheSwitchCallbacks) {
  EXPECT_EQ(builtin_catalog_provider(nullptr), nullptr);
  // Each refusal starts from a fresh catalogue, so just one requirement is broken at a time.
  BuiltinCatalog c = catalog();
  c.entry_count = 0;
  EXPECT_EQ(builtin_catalog_provider(&c), nullptr);
  c = catalog();
  c.entries = nullptr;
  EXPECT_EQ(builtin_catalog_provider(&c), nullptr);
  c = catalog();
  c.is_enabled = nullptr;
  EXPECT_EQ(builtin_catalog_provider(&c), nullptr);
  c = catalog();
  c.set_enabled = nullptr;
  EXPECT_EQ(builtin_catalog_provider(&c), nullptr);
  c = catalog();
  EXPECT_EQ(builtin_catalog_provider(&c), &c.provider);
}

TEST(BuiltinCatalog, ListsItsEntries) {
  g_rec = {};
  BuiltinCatalog c = catalog();
  const RecompLauncherCModProvider* p = builtin_catalog_provider(&c);
  EXPECT_EQ(p->package_count(p->context), 2);
  EXPECT_STREQ(p->archive_extension, ".snesmod");
  EXPECT_STREQ(p->archive_label, "Quillon mod package (.snesmod)");
  RecompLauncherCModPackage pkg;
  ASSERT_EQ(p->package_get(p->context, 1, &pkg), 1);
  EXPECT_STREQ(pkg.id, "p2");
  EXPECT_STREQ(pkg.license, "L");
  EXPECT_STREQ(pkg.source_url, "https://page");
  // Comes from is_enabled for entry 1, which starts at 1.
  EXPECT_EQ(pkg.any_enabled, 1u);
  EXPECT_EQ(pkg.option_count, 0);
  EXPECT_EQ(p->package_get(p->context, 2, &pkg), 0);
  RecompLauncherCModFeature f;
  ASSERT_EQ(p->feature_get(p->context, 0, &f), 1);
  // The entry's group is null, so the default group name is used; the second entry keeps its own
  // "Extras".
  EXPECT_STREQ(f.group, "Presentation");
  EXPECT_STREQ(f.status, "Disabled");
  EXPECT_EQ(f.option_count, 1u);
  ASSERT_EQ(p->feature_get(p->context, 1, &f), 1);
  EXPECT_STREQ(f.group, "Extras");
  EXPECT_STREQ(f.status, "Enabled");
  EXPECT_STREQ(f.source_url, "https://page");
  // The flag 9 reaches the callback as 1, because the catalogue reduces it to 0 or 1 before
  // passing it on.
  ASSERT_EQ(p->feature_enable(p->context, "p1", "f1", 9), 1);
  EXPECT_EQ(g_rec.enabled[0], 1);
  EXPECT_EQ(p->feature_enable(p->context, "p1", "f2", 1), 0);  // ids are matched as a pair
}

TEST(BuiltinCatalog, OptionsChoicesAndFallbacks) {
  g_rec = {};
  BuiltinCatalog c = catalog();
  const RecompLauncherCModProvider* p = builtin_catalog_provider(&c);
  RecompLauncherCModOption o;
  // Reading the value fails without the callback, but the descriptive fields are filled in all the
  // same, as the next checks show.
  EXPECT_EQ(p->feature_option_get(p->context, "p1", "f1", 0, &o), 0);  // no get-option callback
  EXPECT_STREQ(o.id, "mode");
  EXPECT_EQ(o.kind, 1u);
  EXPECT_EQ(o.choice_count, 2u);
  RecompLauncherCModChoice ch;
  ASSERT_EQ(p->feature_choice_get(p->context, "p1", "f1", "mode", 1, &ch), 1);
  EXPECT_STREQ(ch.value, "b");
  EXPECT_STREQ(ch.label, "");
  EXPECT_EQ(p->feature_choice_get(p->context, "p1", "f1", "mode", 2, &ch), 0);
  EXPECT_EQ(p->feature_choice_get(p->context, "p1", "f1", "other", 0, &ch), 0);
  EXPECT_EQ(p->feature_set_option(p->context, "p1", "f1", "mode", "a"), 0);  // no set-option callback
  // Assigned after the provider was built and still effective, because the provider looks the
  // callback up in the catalogue on each call.
  c.set_option = rec_set_option;
  // "c" is not among the choices "a" and "b", so it is refused before the callback runs and
  // g_rec.option stays empty.
  EXPECT_EQ(p->feature_set_option(p->context, "p1", "f1", "mode", "c"), 0);
  EXPECT_EQ(g_rec.option, "");
  EXPECT_EQ(p->feature_set_option(p->context, "p1", "f1", "mode", "b"), 1);
  EXPECT_EQ(g_rec.value, "b");
  EXPECT_EQ(p->commit(p->context, ""), 1);
  // The text is returned even though the commit just before it succeeded, so success has to be
  // judged by return values, not by this message.
  EXPECT_STREQ(p->last_error(p->context), "Unable to save the setting");
}

// The title's widescreen interface over one stored state.
struct Title {
  // Switched off, aspect index 2 (21:9), HUD at the edges. The aspect indices run 0 Fit, 1 16:9, 2
  // 21:9, 3 32:9.
  WidescreenState state{0, 2, 1};
  int writes = 0;
};
Title g_title;

void title_read(void* user, WidescreenState* s) { *s = static_cast<Title*>(user)->state; }
// Counts writes separately, because storing an identical state would otherwise look the same as
// not writing at all.
int32_t title_write(void* user, const WidescreenState* s) {
  static_cast<Title*>(user)->state = *s;
  static_cast<Title*>(user)->writes++;
  return 1;
}

// The hud argument decides whether the entry offers its second option. The user pointer leads both
// callbacks to g_title.
WidescreenInterface title_interface(int32_t hud) {
  WidescreenInterface w{};
  w.package_id = "title-wide";
  w.feature_id = "wide";
  w.user = &g_title;
  w.hud_anchoring = hud;
  w.read_state = title_read;
  w.write_state = title_write;
  return w;
}

// The two state callbacks are required, and so are the ids; the rows cover a null id and an empty
// one.
TEST(Widescreen, BuildNeedsTheInterfaceAndItsIds) {
  EXPECT_EQ(widescreen_entry_build(nullptr), nullptr);
  WidescreenInterface w = title_interface(1);
  w.read_state = nullptr;
  EXPECT_EQ(widescreen_entry_build(&w), nullptr);
  w = title_interface(1);
  w.write_state = nullptr;
  EXPECT_EQ(widescreen_entry_build(&w), nullptr);
  w = title_interface(1);
  w.feature_id = nullptr;
  EXPECT_EQ(widescreen_entry_build(&w), nullptr);
  w = title_interface(1);
  w.package_id = "";
  EXPECT_EQ(widescreen_entry_build(&w), nullptr);
}

// Follows each option from its text to the stored number: "32:9" becomes aspect 3 and "Center"
// becomes hud_edges 0, while the initial 2 and 1 read back as "21:9" and "Edges".
TEST(Widescreen, OptionsReadAndWriteTheTitleState) {
  g_title = {};
  const WidescreenInterface w = title_interface(1);
  const RecompLauncherCModProvider* p = widescreen_entry_build(&w);
  ASSERT_NE(p, nullptr);
  RecompLauncherCModFeature f;
  ASSERT_EQ(p->feature_get(p->context, 0, &f), 1);
  EXPECT_STREQ(f.feature_name, "Widescreen");
  EXPECT_STREQ(f.package_version, "2");
  EXPECT_EQ(f.enabled, 0u);
  EXPECT_EQ(f.option_count, 2u);
  RecompLauncherCModPackage pkg;
  ASSERT_EQ(p->package_get(p->context, 0, &pkg), 1);
  EXPECT_STREQ(pkg.license, "Built-in presentation");
  RecompLauncherCModOption o;
  ASSERT_EQ(p->feature_option_get(p->context, "title-wide", "wide", 0, &o), 1);
  EXPECT_STREQ(o.value, "21:9");
  ASSERT_EQ(p->feature_option_get(p->context, "title-wide", "wide", 1, &o), 1);
  EXPECT_STREQ(o.id, "hud");
  EXPECT_STREQ(o.value, "Edges");
  ASSERT_EQ(p->feature_set_option(p->context, "title-wide", "wide", "aspect", "32:9"), 1);
  EXPECT_EQ(g_title.state.aspect, 3u);
  ASSERT_EQ(p->feature_set_option(p->context, "title-wide", "wide", "hud", "Center"), 1);
  EXPECT_EQ(g_title.state.hud_edges, 0u);
  ASSERT_EQ(p->feature_enable(p->context, "title-wide", "wide", 1), 1);
  EXPECT_EQ(g_title.state.enabled, 1u);
  EXPECT_EQ(p->commit(p->context, ""), 1);
  EXPECT_STREQ(p->last_error(p->context), "Unable to apply the widescreen setting");
  // An aspect index the title should not hold reads as Fit.
  g_title.state.aspect = 9;
  ASSERT_EQ(p->feature_option_get(p->context, "title-wide", "wide", 0, &o), 1);
  EXPECT_STREQ(o.value, "Fit");
}

TEST(Widescreen, AnUnknownAspectKeepsTheIndexAndStillWrites) {
  g_title = {};
  const WidescreenInterface w = title_interface(1);
  const RecompLauncherCModProvider* p = widescreen_entry_build(&w);
  // The catalogue passes only its own choice values; its callback keeps the
  // index for any other text and still stores the state.
  BuiltinCatalog* c = static_cast<BuiltinCatalog*>(p->context);
  ASSERT_EQ(c->set_option(c->user, 0, "aspect", "5:4"), 1);
  EXPECT_EQ(g_title.state.aspect, 2u);
  EXPECT_EQ(g_title.writes, 1);
  // The same text through the provider is stopped by the choice list, so the write count stays at
  // 1.
  EXPECT_EQ(p->feature_set_option(p->context, "title-wide", "wide", "aspect", "5:4"), 0);
  EXPECT_EQ(g_title.writes, 1);
}

// Without HUD anchoring the option list ends after the aspect, so index 1 and the id "hud" are
// both refused.
TEST(Widescreen, NoHudOptionWithoutAnchoring) {
  g_title = {};
  const WidescreenInterface w = title_interface(0);
  const RecompLauncherCModProvider* p = widescreen_entry_build(&w);
  RecompLauncherCModOption o;
  EXPECT_EQ(p->feature_option_get(p->context, "title-wide", "wide", 1, &o), 0);
  EXPECT_EQ(p->feature_set_option(p->context, "title-wide", "wide", "hud", "Center"), 0);
  RecompLauncherCModFeature f;
  p->feature_get(p->context, 0, &f);
  EXPECT_EQ(f.option_count, 1u);
}

TEST(Widescreen, TargetWidth) {
  struct Case {
    uint32_t enabled, aspect;
    int32_t w, h, native, fourth, max, want;
  };
  // The native width stands for 4:3 and is scaled by the target aspect over 4:3, ending on an even
  // number: 256 at 16:9 gives 341.33 and so 342, at 32:9 it gives 682.67 and so 682, and at 21:9
  // exactly 448. The maximum is applied to that result, which turns 682 into 512 in the fourth
  // row.
  const Case cases[] = {
      {1, 1, 1920, 1080, 256, 224, 512, 342},  // 16:9
      {1, 0, 1000, 1000, 256, 224, 1024, 256}, // Fit: a 1:1 window clamps to 4:3
      {1, 0, 5000, 1000, 256, 224, 1024, 682}, // Fit: a 5:1 window clamps to 32:9
      {1, 3, 1920, 1080, 256, 224, 512, 512},  // 32:9 capped by the maximum
      {1, 2, 0, 1080, 256, 224, 1024, 448},    // 21:9; an unknown window counts as 4:3
      {0, 1, 1920, 1080, 256, 224, 512, 256},  // disabled
      {1, 1, 1920, 1080, 256, 0, 512, 256},    // no fourth size
  };
  for (const Case& c : cases) {
    const WidescreenState s{c.enabled, c.aspect, 1};
    EXPECT_EQ(widescreen_target_width(&s, c.w, c.h, c.native, c.fourth, c.max), c.want)
        << c.enabled << " " << c.aspect << " " << c.w << "x" << c.h;
  }
  // A null state counts as disabled and gives the native width.
  EXPECT_EQ(widescreen_target_width(nullptr, 1920, 1080, 256, 224, 512), 256);
}

}  // namespace
