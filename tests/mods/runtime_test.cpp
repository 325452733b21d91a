// The mod runtime's state, its C conventions and the plugin registries.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "mods/mod_runtime.h"
#include "mods/runtime_state.h"

namespace {

using namespace mods;

// Drives the mod runtime through its C functions and its in-memory state, with no package files
// involved. version() builds a package with one feature, and add() puts it straight into the
// state, so the root is only a string to compare. Callback lists and the cartridge RAM request
// belong to the runtime and not to a test, so SetUp empties them by running an activation. Tests
// then register callbacks, trigger the matching runtime call and look at counters or returned
// values.
ModPackageVersion version(const std::string& id, const std::string& v, const std::string& name = "Name") {
  ModPackageVersion p;
  p.id = id;
  p.version = v;
  p.name = name;
  p.root = "/mods/packages/" + id + "/" + v;
  ModFeature f;
  f.id = "feat";
  f.name = "Feature";
  p.features.push_back(f);
  return p;
}

class ModRuntime : public testing::Test {
 protected:
  // The order matters: activation does nothing while the runtime is uninitialized, so the flag has
  // to be set before the call that empties the lists.
  void SetUp() override {
    reset_mod_runtime_state();
    mod_runtime_state().initialized = true;
    snes_mod_runtime_activate_plugins_c();  // empties the per-field lists and the RAM request
  }
  // Stores a copy under its id and version. Adding the same pair again replaces the earlier entry.
  void add(const ModPackageVersion& v) { mod_runtime_state().packages[v.id][v.version] = v; }
};

TEST_F(ModRuntime, CartRamRequests) {
  // 1000 and 3000 are not powers of two. 262144 and 512 are, but lie outside the accepted range.
  for (uint32_t bytes : {1000u, 3000u, 262144u, 512u}) EXPECT_EQ(snes_mod_request_cart_ram(bytes), 0) << bytes;
  EXPECT_EQ(snes_mod_requested_cart_ram(), 0u);
  // Repeating the same size is accepted. A different size is refused while a request stands, and
  // the first one is kept.
  EXPECT_EQ(snes_mod_request_cart_ram(8192), 1);
  EXPECT_EQ(snes_mod_request_cart_ram(8192), 1);
  EXPECT_EQ(snes_mod_request_cart_ram(2048), 0);
  EXPECT_EQ(snes_mod_requested_cart_ram(), 8192u);
  snes_mod_runtime_activate_plugins_c();
  EXPECT_EQ(snes_mod_request_cart_ram(2048), 1);
  EXPECT_EQ(snes_mod_requested_cart_ram(), 2048u);
}

TEST_F(ModRuntime, KnownRomHandOver) {
  // The generation keeps counting across tests, so only the difference from this value can be
  // checked.
  const uint32_t before = known_roms().generation;
  // Only the address is compared, so any non-null pointer will do.
  const KnownRomEntry* fake = reinterpret_cast<const KnownRomEntry*>(this);
  // A table without entries and a count without a table both end as an empty hand-over. The
  // generation still rises at each call, which gives 3 after the three calls in this test.
  snes_mod_runtime_set_known_roms(fake, 0);
  EXPECT_EQ(known_roms().table, nullptr);
  EXPECT_EQ(known_roms().count, 0);
  EXPECT_EQ(known_roms().generation, before + 1);
  snes_mod_runtime_set_known_roms(nullptr, 3);
  EXPECT_EQ(known_roms().count, 0);
  snes_mod_runtime_set_known_roms(fake, 2);
  EXPECT_EQ(known_roms().table, fake);
  EXPECT_EQ(known_roms().count, 2);
  EXPECT_EQ(known_roms().generation, before + 3);
}

TEST_F(ModRuntime, ActiveVersionAndFeatureReferences) {
  add(version("pkg", "1.9.0"));
  add(version("pkg", "1.10.0"));
  ModRuntimeState& s = mod_runtime_state();
  EXPECT_EQ(active_version(s, "pkg")->version, "1.9.0");  // byte order: "1.9" > "1.1"
  s.preferences["pkg"].selected_version = "1.10.0";
  EXPECT_EQ(active_version(s, "pkg")->version, "1.10.0");
  // A selected version that is not installed is passed over, and the choice falls back to the
  // highest version in byte order.
  s.preferences["pkg"].selected_version = "2.0";
  EXPECT_EQ(active_version(s, "pkg")->version, "1.9.0");
  EXPECT_EQ(active_version(s, "none"), nullptr);

  const auto ref = find_feature_ref(s, "pkg/feat");
  ASSERT_TRUE(ref.has_value());
  EXPECT_EQ(ref->second->id, "feat");
  EXPECT_FALSE(find_feature_ref(s, "pkg/other").has_value());
  EXPECT_FALSE(find_feature_ref(s, "none/feat").has_value());
  EXPECT_FALSE(find_feature_ref(s, "pkg").has_value());

  ModPackageVersion engine = version("engine", "1");
  // Packages owned by the engine take part in resolution but are hidden from the user: two active
  // versions and two features, yet one visible package.
  engine.engine_owned = true;
  add(engine);
  EXPECT_EQ(active_versions(s).size(), 2u);
  EXPECT_EQ(visible_packages(s).size(), 1u);  // coverage does not expose it here
  EXPECT_EQ(active_features(s).size(), 2u);
}

TEST_F(ModRuntime, PackageRootAndRows) {
  add(version("pkg", "1.0"));
  const std::string root = "/mods/packages/pkg/1.0";
  char buf[64];
  // The root has 22 characters, so 23 bytes suffice and 22 do not. The empty version asks for the
  // active one.
  EXPECT_EQ(snes_mod_runtime_package_root_c("pkg", "", buf, (uint32_t)root.size() + 1), 1);
  EXPECT_EQ(std::string(buf), root);
  // Filled with x so that the NUL checked below must have been written by the failing call.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(snes_mod_runtime_package_root_c("pkg", "1.0", buf, (uint32_t)root.size()), 0);  // no room for the NUL
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(snes_mod_runtime_package_root_c("pkg", "9.9", buf, sizeof buf), 0);
  EXPECT_EQ(snes_mod_runtime_package_root_c(nullptr, "", buf, sizeof buf), 0);

  add(version("pkg", "2.0", ""));
  // The id aaa sorts before the others, so this package would take the first row if engine
  // packages were listed.
  ModPackageVersion engine = version("aaa", "1");
  engine.engine_owned = true;
  add(engine);
  add(version("long", std::string(40, '9')));  // a version that does not fit 32 is skipped
  SnesModInstalledPackage rows[4];
  // The result is the number of rows written, not the number available. Given four rows, both
  // versions of pkg are listed, not just the active one.
  EXPECT_EQ(snes_mod_runtime_list_packages(rows, 1), 1);
  EXPECT_EQ(snes_mod_runtime_list_packages(rows, 4), 2);
  EXPECT_STREQ(rows[0].version, "1.0");
  EXPECT_STREQ(rows[1].name, "pkg");  // no display name: the id
  EXPECT_EQ(snes_mod_runtime_list_packages(rows, 0), 0);
  // An uninitialized runtime offers no packages and no provider, while the provider table itself
  // can still be fetched.
  mod_runtime_state().initialized = false;
  EXPECT_EQ(snes_mod_runtime_list_packages(rows, 4), 0);
  EXPECT_EQ(snes_mod_runtime_provider(), nullptr);
  EXPECT_NE(snes_mod_runtime_provider_table(), nullptr);
}

void throws_standard() { throw std::runtime_error("plugin broke"); }
// Throws an int, which a handler for std::exception does not catch, so this reaches the text for
// unknown exceptions.
void throws_other() { throw 42; }
int g_after = 0;
void counts() { g_after++; }

TEST_F(ModRuntime, ExceptionsBecomeOneLineAndTheLastError) {
  struct Case {
    SnesModCallback callback;
    const char* message;
  };
  for (const Case& c : {Case{throws_standard, "plugin broke"}, Case{throws_other, "unknown exception"}}) {
    // Empties the frame list. Otherwise the throwing callback of the previous case would still
    // come first and end the walk.
    snes_mod_runtime_activate_plugins_c();
    g_after = 0;
    ASSERT_EQ(snes_mod_register_frame_callback(c.callback), 1);
    ASSERT_EQ(snes_mod_register_frame_callback(counts), 1);
    testing::internal::CaptureStderr();
    snes_mod_runtime_frame_tick_c();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("mods: snes_mod_runtime_frame_tick_c failed: ") + c.message + "\n");
    EXPECT_EQ(std::string(snes_mod_runtime_last_error()), std::string("Mods are unavailable: ") + c.message);
    EXPECT_EQ(g_after, 0);  // the walk ended at the throw
    testing::internal::CaptureStderr();
    snes_mod_runtime_frame_tick_c();  // and starts again from the first entry
    testing::internal::GetCapturedStderr();
  }
}

int g_frames = 0;
void frame() { g_frames++; }
void other_frame() {}
int g_resets = 0;
void reset() { g_resets++; }
void activate_a() {}
void activate_b() {}
int32_t pass(uint16_t, uint8_t) { return 0; }
int32_t take(uint16_t, uint8_t) { return 1; }
// Sets all 16 bits, so that clearing of the upper four becomes visible.
uint16_t all_ones(uint16_t, const SnesModInputContext*) { return 0xFFFF; }
uint16_t seen = 0;
// Passes its input on unchanged and keeps a copy, which shows what the previous transform handed
// over.
uint16_t record(uint16_t v, const SnesModInputContext*) { return seen = v; }

TEST_F(ModRuntime, Registries) {
  g_frames = 0;
  EXPECT_EQ(snes_mod_register_frame_callback(frame), 1);
  // Registering the same function twice reports success but stores it once, so one tick counts one
  // frame.
  EXPECT_EQ(snes_mod_register_frame_callback(frame), 1);
  EXPECT_EQ(snes_mod_register_frame_callback(nullptr), 0);
  snes_mod_runtime_frame_tick_c();
  EXPECT_EQ(g_frames, 1);

  // Names with a capital letter or a leading dot are refused, and so is a missing function.
  EXPECT_EQ(snes_mod_register_activation_plugin("Upper", activate_a), 0);
  EXPECT_EQ(snes_mod_register_activation_plugin(".dot", activate_a), 0);
  EXPECT_EQ(snes_mod_register_activation_plugin("plug", nullptr), 0);
  EXPECT_EQ(snes_mod_register_activation_plugin("plug", activate_a), 1);
  EXPECT_EQ(snes_mod_register_activation_plugin("plug", activate_a), 1);
  // A name stays bound to its first function. Repeating the same pair succeeds, another function
  // is refused.
  EXPECT_EQ(snes_mod_register_activation_plugin("plug", activate_b), 0);
  EXPECT_EQ(plugin_activation("plug"), activate_a);
  // The presentation mark has to name the function already registered for activation. A mismatch
  // leaves the plugin unmarked.
  EXPECT_EQ(snes_mod_register_presentation_plugin("plug", activate_b), 0);
  EXPECT_FALSE(plugin_is_presentation("plug"));
  EXPECT_EQ(snes_mod_register_presentation_plugin("plug", activate_a), 1);
  EXPECT_TRUE(plugin_is_presentation("plug"));

  EXPECT_EQ(snes_mod_register_apu_write_callback(pass), 1);
  // A callback returning 0 lets the write through to the next one. When take is added, its 1
  // becomes the result.
  EXPECT_EQ(snes_mod_runtime_filter_apu_write_c(0x2140, 1), 0);
  EXPECT_EQ(snes_mod_register_apu_write_callback(take), 1);
  EXPECT_EQ(snes_mod_runtime_filter_apu_write_c(0x2140, 1), 1);

  SnesModInputContext ctx{};
  EXPECT_EQ(snes_mod_runtime_transform_input_c(0x0123, &ctx), 0x0123);  // no transforms
  EXPECT_EQ(snes_mod_register_input_transform(all_ones), 1);
  EXPECT_EQ(snes_mod_register_input_transform(record), 1);
  // The value is cut to 12 bits between transforms and not just at the end: 0xFFFF from the first
  // arrives in the second as 0x0FFF.
  EXPECT_EQ(snes_mod_runtime_transform_input_c(0, &ctx), 0x0FFF);
  EXPECT_EQ(seen, 0x0FFF);

  // Activation with an empty plan still empties the per-field lists and runs
  // the reset callbacks; the activation registry stays.
  g_resets = 0;
  EXPECT_EQ(snes_mod_register_reset_callback(reset), 1);
  EXPECT_EQ(snes_mod_register_frame_callback(other_frame), 1);
  snes_mod_runtime_activate_plugins_c();
  EXPECT_EQ(g_resets, 1);
  g_frames = 0;
  snes_mod_runtime_frame_tick_c();
  EXPECT_EQ(g_frames, 0);
  // The take callback would answer 1 if it were still registered.
  EXPECT_EQ(snes_mod_runtime_filter_apu_write_c(0x2140, 1), 0);
  EXPECT_EQ(snes_mod_runtime_transform_input_c(0x0123, &ctx), 0x0123);
  EXPECT_EQ(plugin_activation("plug"), activate_a);

  // The plan's plugins run at activation, in order; not while uninitialised.
  static std::string order;
  // The string is static so that the lambdas below can use it without captures, and it has to be
  // cleared in case the test is repeated in one process.
  order.clear();
  PluginActivation one, two;
  one.activate = [] { order += "1"; };
  two.activate = [] { order += "2"; };
  // The middle entry has no function set and is passed over, so the order stays 1 and then 2.
  mod_runtime_state().activation_plan.plugins = {one, PluginActivation{}, two};
  snes_mod_runtime_activate_plugins_c();
  EXPECT_EQ(order, "12");
  mod_runtime_state().initialized = false;
  snes_mod_runtime_activate_plugins_c();
  EXPECT_EQ(order, "12");
  // The reset callback was registered once and ran at both initialized activations, so that list
  // survives activation. The uninitialized call added nothing.
  EXPECT_EQ(g_resets, 2);
}

}  // namespace
