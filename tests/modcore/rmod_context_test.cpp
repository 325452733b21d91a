// The generic mod core's context and C interface: the sticky error, plugin
// registration, the plan identity, the activation run with its callbacks,
// the feature list, package files, option values and resource paths, and
// the thread's current context.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "modcore/rmod/rmod_c.h"
#include "modcore/rmod/rmod_catalog.h"
#include "modcore/rmod/rmod_select.h"
#include "modcore/rmod/rmod_values.h"

namespace {

using namespace modcore::rmod;
namespace fs = std::filesystem;

// Lets tests set internal state directly, for example the opened flag or a plan, without building
// a mods root first.
ModCoreContext& of(RmodContext* c) { return *reinterpret_cast<ModCoreContext*>(c); }

// Destroys the context when the scope ends, also when a failed ASSERT leaves the test early.
struct Ctx {
  RmodContext* c = modcore_create();
  ~Ctx() { modcore_destroy(c); }
};

// One log shared by the callbacks of all tests here, so a test clears it before the run whose
// order it checks.
std::vector<std::string> g_calls;
void plugin_a() { g_calls.push_back("a"); }
void plugin_b() { g_calls.push_back("b"); }
void reset_cb() { g_calls.push_back("reset"); }
void tick_cb() { g_calls.push_back("tick"); }
// Registers the same function twice and expects 1 both times; the run's test then checks that the
// list holds a single entry. It works only inside an operation, since registration goes to the
// thread's current context.
void registers_tick() {
  g_calls.push_back("reg");
  EXPECT_EQ(register_tick_callback(tick_cb), 1);
  EXPECT_EQ(register_tick_callback(tick_cb), 1);
}
void throws() { throw std::runtime_error("plugin blew up"); }

// 64 lowercase hex digits, the accepted form of a SHA-256, used for both the ROM digest and the
// plan identity.
const std::string kHex(64, 'b');

TEST(RmodContext, TheStickyErrorAndThePlanIdentity) {
  EXPECT_STREQ(modcore_last_error(nullptr), "Null mod context");
  Ctx x;
  EXPECT_STREQ(modcore_last_error(x.c), "");
  // A fresh context has no identity, so activation returns 0, and it does so without setting an
  // error.
  EXPECT_EQ(modcore_activate(x.c), 0);
  EXPECT_STREQ(modcore_last_error(x.c), "");
  struct Case {
    const char* game;
    std::string rom, identity;
    int ok;
  } cases[] = {{"g", kHex, std::string(64, 'B'), 0}, {"g", kHex, std::string(63, 'b'), 0}, {"", kHex, kHex, 0},
               {"g", std::string(64, 'G'), kHex, 0}, {"g", kHex, "00112233445566778899aabbccddeeff" + std::string(32, 'f'), 1}};
  // The rejected rows cover uppercase digits, 63 digits, an empty game id and a ROM digest that is
  // not hex. The valid row has to stay last: it shows that success clears the message, and its
  // identity is the one read back below.
  for (const Case& k : cases) {
    EXPECT_EQ(modcore_set_plan_identity(x.c, k.game, k.rom.c_str(), k.identity.c_str()), k.ok) << k.identity;
    EXPECT_STREQ(modcore_last_error(x.c), k.ok ? "" : "Invalid resolved-plan identity");
  }
  uint8_t id[32];
  // Two digits make one byte, so "0011..." gives 0x00 at index 0 and 0x11 at index 1, and the 32nd
  // digit ends byte 15.
  modcore_plan_identity(x.c, id);
  EXPECT_EQ(id[0], 0x00);
  EXPECT_EQ(id[1], 0x11);
  EXPECT_EQ(id[15], 0xff);
  // Identity alone, not opened: 1 and nothing called.
  g_calls.clear();
  // Placed as a tripwire: a run begins with the reset callbacks, so an empty log proves that no
  // run took place.
  of(x.c).reset_callbacks.push_back(reset_cb);
  EXPECT_EQ(modcore_activate(x.c), 1);
  EXPECT_TRUE(g_calls.empty());
}

TEST(RmodContext, PluginRegistration) {
  Ctx x;
  EXPECT_EQ(modcore_register_plugin(x.c, "p.one", nullptr, plugin_a), 1);
  // A null key and an empty key count as the same, and repeating an identical registration
  // succeeds.
  EXPECT_EQ(modcore_register_plugin(x.c, "p.one", "", plugin_a), 1);
  EXPECT_EQ(modcore_register_plugin(x.c, "p.one", nullptr, plugin_b), 0) << "another function";
  EXPECT_EQ(modcore_register_plugin(x.c, "p.two", "gpu", plugin_b), 1);
  EXPECT_EQ(modcore_register_plugin(x.c, "p.two", "audio", plugin_b), 0) << "a changed key";
  // The refused change to "audio" has left the first key in place.
  EXPECT_EQ(of(x.c).plugins["p.two"].exclusive_key, "gpu");
  EXPECT_EQ(modcore_register_plugin(x.c, "P.three", nullptr, plugin_a), 0);
  // Lowercase letters alone do not make an id valid; "con" is also a reserved device name on
  // Windows.
  EXPECT_EQ(modcore_register_plugin(x.c, "con", nullptr, plugin_a), 0);
  EXPECT_EQ(modcore_register_plugin(x.c, "p.four", "Key", plugin_a), 0);
  EXPECT_EQ(modcore_register_plugin(x.c, "p.five", nullptr, nullptr), 0);
  // Uses count, because operator[] would itself create the entry whose absence is being checked.
  EXPECT_EQ(of(x.c).plugins.count("p.four"), 0u);
  EXPECT_EQ(modcore_register_plugin(nullptr, "p.one", nullptr, plugin_a), 0);
}

TEST(RmodContext, TheActivationRunAndItsCallbacks) {
  Ctx x;
  ModCoreContext& c = of(x.c);
  // Set by hand in place of modcore_open. A run needs both this flag and an identity; with the
  // identity alone activation returns 1 and calls nothing.
  c.opened = true;
  ASSERT_EQ(modcore_set_plan_identity(x.c, "g", kHex.c_str(), kHex.c_str()), 1);
  c.reset_callbacks.push_back(reset_cb);
  // The fields are plugin id, package id, feature id, function, option values, package folder and
  // resource paths.
  c.active_plan.activations.push_back({"p1", "pkg", "f1", registers_tick, {}, {}, {}});
  c.active_plan.activations.push_back({"p2", "pkg", "f2", plugin_a, {}, {}, {}});
  g_calls.clear();
  ASSERT_EQ(modcore_activate(x.c), 1);
  // Reset callbacks come first, then the plugins in plan order.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"reset", "reg", "a"}));
  EXPECT_EQ(c.tick_callbacks.size(), 1u) << "one entry for one function";
  EXPECT_EQ(c.current_activation, nullptr);
  // Drops the plugin that registers the tick callback. The one left registers nothing, so an entry
  // surviving from the first run would show up.
  c.active_plan.activations.erase(c.active_plan.activations.begin());
  ASSERT_EQ(modcore_activate(x.c), 1);
  EXPECT_TRUE(c.tick_callbacks.empty()) << "emptied at the start of the run";

  // Put in front of plugin_a, so the log tells whether the run goes on after an exception. The
  // exception does not leave modcore_activate: it becomes a return of 0, with its text as the
  // error.
  c.active_plan.activations.insert(c.active_plan.activations.begin(), {"p0", "pkg", "f0", throws, {}, {}, {}});
  g_calls.clear();
  EXPECT_EQ(modcore_activate(x.c), 0);
  EXPECT_STREQ(modcore_last_error(x.c), "plugin blew up");
  EXPECT_EQ(c.current_activation, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"reset"})) << "later activations are not called";
  EXPECT_EQ(register_tick_callback(tick_cb), 0) << "no current context outside an operation";

  // Deactivation ignores the opened and identity flags.
  c.tick_callbacks.push_back(tick_cb);
  c.opened = false;
  g_calls.clear();
  // Calls the reset callback and empties the tick list, though no activation can run with the
  // context closed.
  deactivate(c);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"reset"}));
  EXPECT_TRUE(c.tick_callbacks.empty());
}

TEST(RmodContext, TheFeatureList) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/quillon_rmodc_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  Ctx x;
  ModCoreContext& c = of(x.c);
  c.mods_root = dir;
  EXPECT_EQ(modcore_feature_count(x.c), 0u);
  // Created in reverse order on purpose: the list is sorted by package id, so index 0 is alpha's
  // f1 and index 3 is zeta's f2.
  for (const char* pkg : {"zeta", "alpha"}) {
    fs::create_directories(dir / "packages" / pkg / "1.0");
    // The temporary stream closes at the end of the statement, so the manifest is complete on disk
    // before the scan.
    std::ofstream(dir / "packages" / pkg / "1.0" / "manifest.toml")
        << "format_version = 1\nid = \"" << pkg << "\"\nversion = \"1.0\"\nname = \"P\"\n[[target]]\ngame_id = \"g\"\n"
        << "rom_sha256 = \"" << kHex << "\"\n[[feature]]\nid = \"f1\"\nname = \"One\"\ndefault_enabled = true\n"
        << "[[feature]]\nid = \"f2\"\nname = \"Two\"\ndescription = \"d\"\n";
  }
  std::string error;
  ASSERT_TRUE(scan_mod_catalog(c, error)) << error;
  ASSERT_EQ(modcore_feature_count(x.c), 4u);
  RmodFeatureInfo info{};
  ASSERT_EQ(modcore_feature_get(x.c, 0, &info), 1);
  EXPECT_STREQ(info.package_id, "alpha");
  EXPECT_STREQ(info.feature_id, "f1");
  EXPECT_EQ(info.enabled, 1u);
  ASSERT_EQ(modcore_feature_get(x.c, 3, &info), 1);
  EXPECT_STREQ(info.package_id, "zeta");
  EXPECT_STREQ(info.description, "d");
  EXPECT_EQ(info.enabled, 0u);
  EXPECT_EQ(modcore_feature_get(x.c, 4, &info), 0);
  EXPECT_EQ(c.selections["alpha"].version, "1.0") << "the list records defaults";
  EXPECT_EQ(modcore_issue_count(x.c), 0u);
  // Added straight to the resolved plan, as these packages give no issue of their own; the fifth
  // field is the subject.
  c.resolved_plan.issues.push_back({"a", "f", "b", "g", "plugin:x", "conflict"});
  RmodIssueInfo issue{};
  ASSERT_EQ(modcore_issue_get(x.c, 0, &issue), 1);
  EXPECT_STREQ(issue.subject, "plugin:x");
  EXPECT_EQ(modcore_issue_get(x.c, 1, &issue), 0);

  // Option values and resource paths from the selections.
  ModManifest& m = c.catalog["alpha"]["1.0"];
  // Neither this option nor the resource is in the scanned manifest; the lookups work from the
  // object passed in and the stored selection.
  ManifestOption o;
  o.id = "speed";
  ManifestResource r;
  r.id = "rom";
  // The three checks climb the order of precedence: with no default the value is "false", then the
  // default "3" applies, then the selected "5" overrides it.
  EXPECT_EQ(mod_state_option_value(c, m, "f1", o), "false");
  o.default_value = "3";
  EXPECT_EQ(mod_state_option_value(c, m, "f1", o), "3");
  c.selections["alpha"].features["f1"].values["speed"] = "5";
  EXPECT_EQ(mod_state_option_value(c, m, "f1", o), "5");
  EXPECT_EQ(mod_state_resource_path(c, m, "f1", r), "");
  fs::remove_all(dir);
}

std::vector<std::string> g_results;
// Runs as a plugin, because these calls answer only during an activation. It logs 13 results, six
// paths, three buffer checks and four values, which the test compares in this order.
void probe_files() {
  char buf[512];
  // Only the first path is accepted. The others climb out of the package, are absolute, start with
  // "./", pass through a link or name a folder.
  for (const char* p : {"data/file.bin", "../outside.bin", "/etc/passwd", "./data/file.bin", "data/link.bin", "data"})
    g_results.push_back(active_package_file(p, buf, sizeof buf) ? std::string(buf) : std::string("-"));
  const std::string full = g_results[0];
  char exact[512];
  // The size has to include the ending NUL: a path of n characters fits in n + 1 bytes and is
  // refused at n.
  g_results.push_back(active_package_file("data/file.bin", exact, (uint32_t)full.size() + 1) ? "fits" : "no");
  // Filled with a known byte to show that a refused call leaves the buffer alone.
  std::memset(exact, 'x', sizeof exact);
  g_results.push_back(active_package_file("data/file.bin", exact, (uint32_t)full.size()) ? "fits" : "no");
  g_results.push_back(exact[0] == 'x' ? "untouched" : "written");
  char v[8];
  g_results.push_back(active_option_value("mode", v, 5) ? v : "-");  // "fast" + NUL fits
  g_results.push_back(active_option_value("mode", v, 4) ? v : "-");
  // A resource whose path is empty is reported like an option that does not exist, with 0.
  g_results.push_back(active_resource_path("rom", v, sizeof v) ? v : "-");
  g_results.push_back(active_option_value("none", v, sizeof v) ? v : "-");
}

TEST(RmodContext, PackageFilesAndValuesInsideAnActivation) {
  char tmpl[] = "/tmp/quillon_rmodf_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  fs::create_directories(dir / "pkg" / "data");
  std::ofstream(dir / "pkg" / "data" / "file.bin") << "x";
  std::ofstream(dir / "outside.bin") << "y";
  // The target is an ordinary readable file, so the refusal concerns the link.
  fs::create_symlink(dir / "outside.bin", dir / "pkg" / "data" / "link.bin");
  Ctx x;
  ModCoreContext& c = of(x.c);
  c.opened = true;
  ASSERT_EQ(modcore_set_plan_identity(x.c, "g", kHex.c_str(), kHex.c_str()), 1);
  c.active_plan.activations.push_back({"p", "pkg", "f", probe_files, {{"mode", "fast"}}, dir / "pkg", {{"rom", ""}}});
  char buf[64];
  // The plan does hold this package and the option, but no activation is running, so there is none
  // to take them from.
  EXPECT_EQ(modcore_active_package_file(x.c, "data/file.bin", buf, sizeof buf), 0) << "outside an activation";
  EXPECT_EQ(modcore_active_option_value(x.c, "mode", buf, sizeof buf), 0);
  EXPECT_EQ(active_option_value("mode", buf, sizeof buf), 0);
  g_results.clear();
  ASSERT_EQ(modcore_activate(x.c), 1);
  // The returned path is canonical, so the expected one is resolved too, in case the temporary
  // folder is itself reached through a link.
  const std::string canonical = fs::canonical(dir / "pkg" / "data" / "file.bin").string();
  EXPECT_EQ(g_results, (std::vector<std::string>{canonical, "-", "-", "-", "-", "-", "fits", "no", "untouched", "fast",
                                                  "-", "-", "-"}));
  fs::remove_all(dir);
}

TEST(RmodContext, EachThreadHasItsOwnCurrentContext) {
  // Both workers add to this counter, hence atomic; it is checked once they are joined.
  std::atomic<int> failures{0};
  auto worker = [&failures](const char* id) {
    // Two contexts per thread, used in turn, so that a context left current by either one would be
    // seen.
    Ctx outer, inner;
    for (int i = 0; i < 200; i++) {
      if (modcore_register_plugin(outer.c, id, nullptr, plugin_a) != 1) failures++;
      if (current_context() != nullptr) failures++;  // put back after each operation
      modcore_feature_count(inner.c);
      if (current_context() != nullptr) failures++;
    }
  };
  std::thread a(worker, "p.a"), b(worker, "p.b");
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

ModCoreContext* g_seen_inside = nullptr;
RmodContext* g_inner = nullptr;
void nested() {
  // Makes the inner context current in the middle of the outer one's activation; the next line
  // records which one is current afterwards.
  modcore_feature_count(g_inner);  // another context, current for its call only
  g_seen_inside = current_context();
}

TEST(RmodContext, NestedContextsGiveTheOuterOneBack) {
  Ctx outer, inner;
  g_inner = inner.c;
  ModCoreContext& c = of(outer.c);
  c.opened = true;
  ASSERT_EQ(modcore_set_plan_identity(outer.c, "g", kHex.c_str(), kHex.c_str()), 1);
  c.active_plan.activations.push_back({"p", "pkg", "f", nested, {}, {}, {}});
  ASSERT_EQ(modcore_activate(outer.c), 1);
  // The outer context has to be restored, not null, or the rest of the plugin function would lose
  // its context.
  EXPECT_EQ(g_seen_inside, &c);
}

}  // namespace
