// Game variants: the registry, module operations, the prepared image of a
// package variant, selection with its effects in order, save folders and the
// remembered selection. The machine-side effects are recording fakes.
#include "replay/variants.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/contract/game_ops.h"
#include "tests/replay/patch_encoder.h"

namespace {

namespace fs = std::filesystem;

// Tests drive the variant calls through kFakes, whose entries append a short tag to g_log, so one
// string comparison checks both which effects ran and their order. The fixture gives each test its
// own scratch folder, reinstalls the fakes and resets the registry, while the two program modules
// are registered once for the suite. Package variants come from package_variant, which turns the
// launched image into the "alt" image through a patch file on disk. The fakes answer from globals
// that tests set before a call and SetUp restores.
std::string g_log;
int32_t g_feature_on = 1;
std::string g_resource;  // what the fake resource lookup hands out
// The lookup returns this value but fills its output buffer either way, so a 0 tests that the
// result is honoured and not the text.
int32_t g_resource_ok = 1;
// One object serves every id: each request overwrites its id, so only the latest one can be read
// back.
GameOps g_shared_ops{};
// The folder fake writes this buffer and the query fake reads it, so a test that needs the
// original root must copy it before selecting.
char g_active_folder[512] = "root-saves";

// The entries are positional and must stay in the field order of VariantEffects. A null module or
// boot policy is logged as "none", which lets a test tell "no policy" from a policy with zero
// pokes.
const VariantEffects kFakes = {
    [](const ProgramModule* m) { g_log += std::string("module:") + (m ? m->id : "none") + ";"; },
    [](const BootPolicy* p) { g_log += "boot:" + (p ? std::to_string(p->poke_count) : std::string("none")) + ";"; },
    [] { g_log += "reset;"; },
    [](const GameOps* ops) { g_log += std::string("attach:") + (ops && ops->id ? ops->id : "?") + ";"; },
    [](const char* id) {
      // Only the pointer is kept, so the id string has to outlive later reads of g_shared_ops.id.
      g_shared_ops.id = id;
      g_shared_ops.on_attach = [] { g_log += "on_attach;"; };
      // The cast sets the lambda's deduced return type to a pointer to const; without it the type
      // would be GameOps*.
      return (const GameOps*)&g_shared_ops;
    },
    [](const char* folder) {
      g_log += std::string("saves:") + folder + ";";
      std::snprintf(g_active_folder, sizeof g_active_folder, "%s", folder);
    },
    [] { g_log += "create;"; },
    [] { return (const char*)g_active_folder; },
    [](const char*, const char*) { return g_feature_on; },
    [](const char*, const char*, const char*, char* out, uint32_t size) {
      std::snprintf(out, size, "%s", g_resource.c_str());
      return g_resource_ok;
    },
};

// Gives a repeatable pattern that depends on the seed. The byte value wraps at 256, so the pattern
// repeats every 256 bytes: with seed 1, bytes 0 and 1 are 1 and 14, and byte 0x100 is 1 again.
Bytes image_of(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = (uint8_t)(i * 13 + seed);
  return b;
}

void sha(const Bytes& b, uint8_t out[32]) { sha256_buffer(b.data(), b.size(), out); }

// Two modules for synthetic images: "main" (the launched image) and "alt"
// (the launched image with one byte patched).
const Bytes kLaunched = image_of(524288, 1);
// XOR with 0xFF is certain to change the byte: 0x01 at offset 0x100 becomes 0xFE. The size stays
// the same, so the two images differ only in content and digest.
Bytes patched_image() {
  Bytes b = kLaunched;
  b[0x100] ^= 0xFF;
  return b;
}
// These have static storage because they are registered by address and a prepared variant is later
// compared with &g_alt_module.
ProgramModule g_main_module{}, g_alt_module{};

class Variants : public testing::Test {
 protected:
  // Runs once, before the first test. Id and digest are filled in before each module is
  // registered.
  static void SetUpTestSuite() {
    g_main_module.id = "main";
    sha(kLaunched, g_main_module.image_sha256);
    g_alt_module.id = "alt";
    sha(patched_image(), g_alt_module.image_sha256);
    program_module_register(&g_main_module);
    program_module_register(&g_alt_module);
  }
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/quillon_variants_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::snprintf(g_active_folder, sizeof g_active_folder, "%s", (dir_ / "saves").c_str());
    // The fakes go in before the reset and the log is cleared after it, so nothing the reset might
    // trigger reaches the real effects or shows up in a test's log.
    variant_effects_set_for_test(&kFakes);
    variant_reset_for_test();
    g_log.clear();
    g_feature_on = 1;
    g_resource_ok = 1;
    g_resource.clear();
  }
  void TearDown() override {
    variant_effects_set_for_test(nullptr);
    fs::remove_all(dir_);
  }
  fs::path write(const std::string& name, const Bytes& bytes) {
    const fs::path p = dir_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is returned. An existing file of that name is replaced.
    std::ofstream(p, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return p;
  }
  // A package variant running "alt" from the launched image through an IPS
  // patch, both digests declared.
  GameVariant package_variant(const std::string& id) {
    GameVariant v{};
    std::snprintf(v.id, sizeof v.id, "%s", id.c_str());
    std::snprintf(v.module, sizeof v.module, "alt");
    std::snprintf(v.package, sizeof v.package, "pkg");
    std::snprintf(v.feature, sizeof v.feature, "feat");
    // The patch holds one record: at offset 0x100 write 0xFE, the complement of the launched byte
    // 0x01. Its file name comes from the id, so a second call with the same id rewrites the same
    // file.
    const fs::path patch = write(id + ".ips", ips({{0x100, {(uint8_t)(kLaunched[0x100] ^ 0xFF)}}}));
    std::snprintf(v.patch_path, sizeof v.patch_path, "%s", patch.c_str());
    sha(kLaunched, v.source_sha256);
    v.has_source_sha256 = 1;
    sha(patched_image(), v.target_sha256);
    v.has_target_sha256 = 1;
    // The display name, save namespace and selector group stay empty, and nothing is registered
    // yet; the caller can still alter the copy.
    return v;
  }
  fs::path dir_;
};

TEST_F(Variants, Registry) {
  // Null names take defaults: the display name and save namespace copy the id, the module becomes
  // "main" and the group "default". The first builtin also becomes active without being selected.
  GameVariant* a = variant_register_builtin("base", nullptr, nullptr, nullptr, 0, 0, 0, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->display_name, "base");
  EXPECT_STREQ(a->module, "main");
  EXPECT_STREQ(a->save_namespace, "base");
  EXPECT_STREQ(a->selector_group, "default");
  EXPECT_EQ(variant_active(), a);
  testing::internal::CaptureStderr();
  // A repeated builtin id is refused, whereas a repeated package id further down replaces the
  // earlier entry.
  EXPECT_EQ(variant_register_builtin("base", "B", "main", "g", 1, 0, 0, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[variant] duplicate builtin id 'base'\n");
  EXPECT_EQ(variant_register_builtin("", "x", "main", "g", 0, 0, 0, 0), nullptr);

  GameVariant d{};
  std::snprintf(d.id, sizeof d.id, "base");
  testing::internal::CaptureStderr();
  EXPECT_EQ(variant_register_package(&d), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[variant] package variant 'base' collides with the title's builtin variant; ignored\n");

  std::snprintf(d.id, sizeof d.id, "pkg-v");
  // The count is cut to 8 on registration, as the check below shows.
  d.boot_policy.poke_count = 9;
  GameVariant* p = variant_register_package(&d);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->display_name, "pkg-v");
  EXPECT_STREQ(p->save_namespace, "pkg-v");
  EXPECT_STREQ(p->selector_group, "default");
  EXPECT_EQ(p->boot_policy.poke_count, 8u);
  EXPECT_STREQ(p->status, "not yet checked");
  // Registration alone does not make a package variant available; its image has not been prepared
  // yet.
  EXPECT_EQ(p->available, 0);
  EXPECT_EQ(p->builtin, 0u);
  std::snprintf(d.display_name, sizeof d.display_name, "Again");
  // The same pointer comes back and the count stays at 2, so a pointer held from the first
  // registration still reaches the entry.
  EXPECT_EQ(variant_register_package(&d), p);  // overwritten in place
  EXPECT_STREQ(p->display_name, "Again");
  EXPECT_EQ(variant_count(), 2u);
  EXPECT_EQ(variant_active(), a);  // registration never activates a package variant

  variant_register_builtin("second", "S", "main", "g", 0, 0, 0, 0);
  // Three entries exist here, so i runs from 3 to 31 and adds 29 more, filling all 32 places. The
  // count is read once, before the loop starts.
  for (int i = variant_count(); i < VARIANT_REGISTRY_SIZE; i++)
    variant_register_builtin(("b" + std::to_string(i)).c_str(), nullptr, nullptr, nullptr, 0, 0, 0, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(variant_register_builtin("extra", nullptr, nullptr, nullptr, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[variant] registry full (32); 'extra' dropped\n");

  variant_remove_packages();
  // Of the 32 entries only "pkg-v" was a package. Its place at index 1 is closed up, so "second"
  // moves there from index 2 and index 31 no longer exists.
  EXPECT_EQ(variant_count(), 31u);
  EXPECT_STREQ(variant_at(0)->id, "base");
  EXPECT_STREQ(variant_at(1)->id, "second");  // builtins keep their order
  EXPECT_EQ(variant_active(), variant_at(0));
  EXPECT_EQ(variant_at(31), nullptr);
  EXPECT_EQ(variant_find(nullptr), nullptr);
}

TEST_F(Variants, RemovingTheActivePackageVariant) {
  GameVariant d = package_variant("pv");
  variant_register_package(&d);
  // Unlike the first builtin, a package variant stays inactive until it is selected.
  EXPECT_EQ(variant_active(), nullptr);
  uint8_t* image = nullptr;
  size_t size = 0;
  int32_t owned = 0;
  // The null error buffer with size 0 shows that a caller may decline the message.
  ASSERT_EQ(variant_select("pv", 1, kLaunched.data(), kLaunched.size(), &image, &size, &owned, nullptr, 0), 1);
  std::free(image);
  // The first builtin becomes active only if nothing else is: "pv" was selected earlier and keeps
  // its place. Once the packages are removed, the active variant falls back to this builtin.
  variant_register_builtin("base", nullptr, nullptr, nullptr, 0, 0, 0, 0);
  EXPECT_STREQ(variant_active()->id, "pv");
  variant_remove_packages();
  EXPECT_STREQ(variant_active()->id, "base");
  variant_reset_for_test();
  variant_register_package(&d);
  variant_remove_packages();
  EXPECT_EQ(variant_active(), nullptr);
}

TEST_F(Variants, ModuleOperations) {
  // Entries 0 to 16 are bound to m0 to m16 by the loop; entry 17 is kept for binding m3 a second
  // time.
  GameOps ops[18]{};
  for (int i = 0; i < 17; i++) variant_register_module_ops(("m" + std::to_string(i)).c_str(), &ops[i]);
  // The table is already full with 16 rows, yet this works because an existing name reuses its
  // row.
  variant_register_module_ops("m3", &ops[17]);  // rebound
  variant_register_module_ops("", &ops[0]);
  GameVariant v{};
  std::snprintf(v.id, sizeof v.id, "x");
  std::snprintf(v.module, sizeof v.module, "m3");
  EXPECT_EQ(variant_game_ops(&v), &ops[17]);
  std::snprintf(v.module, sizeof v.module, "m16");  // the 17th row was ignored
  // A module without a row gets its operations from the effects table, which is passed the
  // variant's id, "x", and not the module name.
  EXPECT_EQ(variant_game_ops(&v), &g_shared_ops);
  EXPECT_STREQ(g_shared_ops.id, "x");
  EXPECT_EQ(variant_game_ops(nullptr), nullptr);
}

// Each case starts from a variant that would succeed and spoils one condition, so the status names
// the check that stopped it. An empty expected status means success.
TEST_F(Variants, PreparedImages) {
  Bytes with_header(512, 0xEE);
  append(with_header, kLaunched);  // 524,800 bytes: a copier header first
  const fs::path rom = write("source.sfc", with_header);
  // This patch is made for a 100-byte source, so it cannot apply to the 524,288-byte launched
  // image.
  const Bytes wrong_bps = bps(image_of(100, 3), {{SOURCE_READ, 100}});
  struct Case {
    const char* what;
    std::string status;
  };
  const Case cases[] = {
      {"feature off", "enable it in Mods"},
      {"no module", "module 'ghost' is not part of this build"},
      {"no chosen ROM", "select the required ROM in Mods"},
      {"ROM missing", "ROM file not found"},
      {"ROM is a folder", "ROM file not found"},
      {"chosen ROM", ""},
      {"no source", "no source ROM"},
      {"source mismatch", "ROM does not match the required image"},
      {"patch missing", "patch file missing"},
      {"patch for another source", "patch was made for a different source ROM"},
      {"patched mismatch", "patched ROM does not match its declared digest"},
      {"module mismatch", "image does not match module 'main'"},
      {"launched ROM", ""},
  };
  for (const Case& c : cases) {
    const std::string what = c.what;
    GameVariant v = package_variant("v");
    const uint8_t* launched = kLaunched.data();
    size_t launched_size = kLaunched.size();
    g_feature_on = what != "feature off";
    g_resource_ok = 1;
    if (what == "no module") std::snprintf(v.module, sizeof v.module, "ghost");
    // A non-empty source_rom makes preparation ask the resource lookup for a path instead of using
    // the launched image.
    if (what == "no chosen ROM" || what == "ROM missing" || what == "ROM is a folder" || what == "chosen ROM")
      std::snprintf(v.source_rom, sizeof v.source_rom, "rom");
    if (what == "no chosen ROM") g_resource_ok = 0;
    if (what == "ROM missing") g_resource = (dir_ / "missing.sfc").native();
    if (what == "ROM is a folder") g_resource = dir_.native();
    // This file starts with 512 filler bytes. The result must still equal patched_image(), so they
    // have to be dropped before the digest check and before the patch offset is applied.
    if (what == "chosen ROM") g_resource = rom.native();
    if (what == "no source") launched = nullptr;
    if (what == "source mismatch") launched_size = 1000;
    if (what == "patch missing") std::snprintf(v.patch_path, sizeof v.patch_path, "%s", (dir_ / "none.ips").c_str());
    if (what == "patch for another source")
      std::snprintf(v.patch_path, sizeof v.patch_path, "%s", write("wrong.bps", wrong_bps).c_str());
    // With the source digest no longer declared, the case gets past that check and has to be
    // stopped by a later one.
    if (what == "patch for another source" || what == "patched mismatch") v.has_source_sha256 = 0;
    if (what == "patched mismatch") v.target_sha256[0] ^= 1;
    // With no patch, the first 4096 launched bytes go straight to the module check and differ from
    // the digest of "main". The target digest is still declared, but the expected status is the
    // module's.
    if (what == "module mismatch") {
      v.patch_path[0] = '\0';
      std::snprintf(v.module, sizeof v.module, "main");
      v.has_source_sha256 = 0;
      launched_size = 4096;
    }
    // A non-null starting value proves that a failed call sets the pointer to null itself.
    uint8_t* image = (uint8_t*)1;
    size_t size = 0;
    const int32_t ok = variant_prepare_image(&v, launched, launched_size, &image, &size);
    EXPECT_EQ(ok, c.status.empty() ? 1 : 0) << what;
    EXPECT_EQ(std::string(v.status), c.status) << what;
    if (ok) {
      EXPECT_EQ(Bytes(image, image + size), patched_image()) << what;
      EXPECT_EQ(v.program_module, &g_alt_module);
    } else {
      EXPECT_EQ(image, nullptr) << what;
    }
    // After a failure this frees null, which does nothing; after a success the caller owns the
    // buffer.
    std::free(image);
    if (ok) {
      EXPECT_EQ(variant_prepare_image(&v, launched, launched_size, nullptr, nullptr), 1);  // freed inside
    }
  }
}

TEST_F(Variants, SelectionAndItsEffects) {
  variant_register_builtin("base", "Base", "main", "g", 0, 0, 0, 0);
  uint8_t* image = nullptr;
  size_t size = 0;
  int32_t owned = -1;
  char error[160];
  // The three refusals differ in one argument each: no launched image, an unknown id, and a null
  // output pointer.
  EXPECT_EQ(variant_select("base", 1, nullptr, 0, &image, &size, &owned, error, sizeof error), 0);
  EXPECT_STREQ(error, "no launched ROM");
  EXPECT_EQ(variant_select("nope", 1, kLaunched.data(), kLaunched.size(), &image, &size, &owned, error, sizeof error),
            0);
  EXPECT_STREQ(error, "unknown variant");
  EXPECT_EQ(variant_select("base", 1, kLaunched.data(), kLaunched.size(), nullptr, &size, &owned, error, sizeof error),
            0);
  EXPECT_STREQ(error, "invalid variant request");

  g_log.clear();
  const std::string root = g_active_folder;
  testing::internal::CaptureStderr();
  // Profile 0 is raised to 1, as the printed line shows.
  ASSERT_EQ(variant_select("base", 0, kLaunched.data(), kLaunched.size(), &image, &size, &owned, error, sizeof error),
            1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[variant] active 'base' (module main) profile 1 saves=" + root + "\n");
  // Without a patch the caller gets the launched buffer itself, and owned is 0 to say it must not
  // be freed.
  EXPECT_EQ(image, kLaunched.data());
  EXPECT_EQ(owned, 0);
  // The exact string fixes the order: module, boot policy, reset, attach with its callback, save
  // folder, then create. A builtin without pokes passes a null policy, logged as "none".
  EXPECT_EQ(g_log, "module:main;boot:none;reset;attach:base;on_attach;saves:" + root + ";create;");
  char id[64];
  int32_t profile = 0;
  EXPECT_EQ(variant_read_last_selection(root.c_str(), id, sizeof id, &profile), 1);
  EXPECT_STREQ(id, "base");
  EXPECT_EQ(profile, 1);

  GameVariant d = package_variant("pv");
  d.boot_policy.poke_count = 2;
  variant_register_package(&d);
  g_log.clear();
  testing::internal::CaptureStderr();
  // Profile 7 is lowered to 3, the highest one, which gives the p3 folder below. The image is a
  // new patched buffer this time, so owned is 1.
  ASSERT_EQ(variant_select("pv", 7, kLaunched.data(), kLaunched.size(), &image, &size, &owned, error, sizeof error), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(Bytes(image, image + size), patched_image());
  std::free(image);
  const std::string p3 = root + "/variants/pv/p3";
  EXPECT_EQ(g_log, "module:alt;boot:2;reset;attach:pv;on_attach;saves:" + p3 + ";create;");
  EXPECT_EQ(variant_profile(), 3);
  EXPECT_TRUE(fs::is_directory(p3));
  EXPECT_STREQ(variant_save_root(), root.c_str());  // the root did not move with the active folder
}

TEST_F(Variants, RefusedSelectionsChangeNothing) {
  variant_register_builtin("base", "Base", "main", "g", 0, 0, 0, 0);
  uint8_t* image = nullptr;
  size_t size = 0;
  int32_t owned = 0;
  char error[160];
  const std::string root = variant_save_root();
  struct Case {
    std::string space;
    std::string error, line;
  };
  // The accepted case has to stay last: it activates "pv", while each refused case expects "base"
  // to be active still.
  const Case cases[] = {
      {"../x", "variant save folder is invalid", "[variant] save folder for 'pv' is invalid; not activated\n"},
      {"a/b", "variant save folder is invalid", "[variant] save folder for 'pv' is invalid; not activated\n"},
      {".hidden", "variant save folder is invalid", "[variant] save folder for 'pv' is invalid; not activated\n"},
      {std::string(63, 'n'), "", ""},
  };
  for (const Case& c : cases) {
    GameVariant d = package_variant("pv");
    std::snprintf(d.save_namespace, sizeof d.save_namespace, "%s", c.space.c_str());
    // The id repeats in each case, so this overwrites the one "pv" entry with a new save
    // namespace.
    variant_register_package(&d);
    g_log.clear();
    testing::internal::CaptureStderr();
    const int32_t ok = variant_select("pv", 2, kLaunched.data(), kLaunched.size(), &image, &size, &owned, error,
                                      sizeof error);
    const std::string printed = testing::internal::GetCapturedStderr();
    if (c.error.empty()) {
      EXPECT_EQ(ok, 1) << c.space;
      std::free(image);
      continue;
    }
    EXPECT_EQ(ok, 0) << c.space;
    EXPECT_EQ(std::string(error), c.error);
    EXPECT_EQ(printed, c.line);
    EXPECT_EQ(g_log, "");  // nothing activated
    EXPECT_FALSE(fs::exists(root + "/variants/x"));
    EXPECT_FALSE(fs::exists(root + "/variants/a"));
    EXPECT_FALSE(fs::exists(root + "/variants/.hidden"));
    EXPECT_STREQ(variant_active()->id, "base");
  }
}

TEST_F(Variants, TooLongSaveFolder) {
  // A root near the limit makes "<root>/variants/<ns>/p2" 256 characters.
  variant_reset_for_test();
  // The root has 221 characters; "/variants/" and "/p2" add 13, leaving 256 - 221 - 13 = 22 for
  // the namespace. The folder is set after the reset and before anything asks for the save root.
  const std::string root = "/" + std::string(220, 'r');
  std::snprintf(g_active_folder, sizeof g_active_folder, "%s", root.c_str());
  variant_register_builtin("base", "Base", "main", "g", 0, 0, 0, 0);
  GameVariant d = package_variant("pv");
  std::snprintf(d.save_namespace, sizeof d.save_namespace, "%s", std::string(256 - (int)root.size() - 13, 'n').c_str());
  GameVariant* pv = variant_register_package(&d);
  uint8_t* image = nullptr;
  size_t size = 0;
  int32_t owned = 0;
  char error[160];
  g_log.clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(variant_select("pv", 2, kLaunched.data(), kLaunched.size(), &image, &size, &owned, error, sizeof error),
            0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[variant] save folder for 'pv' is too long; not activated\n");
  EXPECT_STREQ(error, "variant save folder is too long");
  EXPECT_EQ(g_log, "");
  // The image was prepared before the folder length was checked, so the variant counts as
  // available though it was not activated.
  EXPECT_EQ(pv->available, 1);  // the only change
  EXPECT_STREQ(variant_active()->id, "base");
}

TEST_F(Variants, SaveFoldersAndLastSelection) {
  GameVariant* b = variant_register_builtin("base", "Base", "main", "g", 0, 0, 0, 0);
  GameVariant d = package_variant("pv");
  std::snprintf(d.save_namespace, sizeof d.save_namespace, "ns");
  GameVariant* p = variant_register_package(&d);
  char folder[256];
  struct Case {
    GameVariant* v;
    int32_t profile;
    const char* root;
    const char* folder;
  };
  // Profile 1 of a builtin uses the root itself, while a package variant gets its own folder even
  // for profile 1. Profiles are held to 1 to 3 (9 gives p3, -4 gives p1), an empty root becomes
  // "saves", and a null variant yields the root.
  for (const Case& c : {Case{b, 1, "r", "r"}, Case{b, 2, "r", "r/variants/base/p2"}, Case{b, 9, "", "saves/variants/base/p3"},
                        Case{p, 1, "r", "r/variants/ns/p1"}, Case{p, -4, "r", "r/variants/ns/p1"},
                        Case{nullptr, 2, "r", "r"}}) {
    variant_save_folder(c.v, c.profile, c.root, folder, sizeof folder);
    EXPECT_STREQ(folder, c.folder);
  }

  const std::string root = dir_.native();
  fs::create_directories(dir_ / "variants");
  struct Sel {
    std::string text;
    int32_t result;
    std::string id;
    int32_t profile;
  };
  // A missing or out-of-range profile reads as 1, so 5 is not lowered to 3 as a selection would
  // do. An empty id leaves both outputs untouched, but an unregistered one is still copied out
  // with its profile, although the result is 0.
  for (const Sel& s : {Sel{"base\n5\n", 1, "base", 1}, Sel{"base", 1, "base", 1}, Sel{"pv\r\n2\r\n", 1, "pv", 2},
                       Sel{"\r\n", 0, "", -1}, Sel{"gone\n3\n", 0, "gone", 3}}) {
    std::ofstream(dir_ / "variants/last-selection.txt", std::ios::binary) << s.text;
    char id[64] = "";
    int32_t profile = -1;
    EXPECT_EQ(variant_read_last_selection(root.c_str(), id, sizeof id, &profile), s.result) << s.text;
    EXPECT_EQ(std::string(id), s.id) << s.text;
    EXPECT_EQ(profile, s.profile) << s.text;
  }
  // The missing folders are created, and the profile is written as given: 7 is not limited here.
  EXPECT_EQ(variant_write_last_selection((dir_ / "fresh").c_str(), p, 7), 1);
  std::ifstream in(dir_ / "fresh/variants/last-selection.txt");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "pv\n7\n");
}

}  // namespace
