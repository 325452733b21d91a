// Feature resources: paths per feature and through shared keys, the status
// table, the identity cache, game-image digests and presentation claims.
#include "mods/resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/base/rom_id.h"
#include "mods/mod_runtime.h"
#include "runtime/checksum/checksum.h"

namespace {

using namespace mods;
namespace fs = std::filesystem;

// Checks resource paths, status texts and presentation claims against real files below a temporary
// directory. SetUp creates that directory, resets the runtime state and marks it initialized by
// hand, so packages are placed straight into the state and no catalogue is read. Tests then build
// records with resource() or package() and compare both the verdict and the text. The identify
// hook and the hash counter outlive a single call, so TearDown clears the hook and tests compare
// the counter with a value read beforehand.
class Resources : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing X characters in place, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/quillon_mod_res_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    reset_mod_runtime_state();
    mod_runtime_state().initialized = true;
  }
  void TearDown() override {
    set_rom_identify_for_test(nullptr);
    fs::remove_all(dir_);
  }
  // Creates missing parent folders and replaces an existing file. The stream is a temporary that
  // closes at the end of its statement, so the bytes are in the file before the path is returned.
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path dir_;
};

ModResource resource(const std::string& format = "", bool required = true) {
  ModResource r;
  r.feature = "feat";
  r.id = "res";
  r.label = "Res";
  r.format = format;
  r.required = required;
  return r;
}

TEST_F(Resources, StatusTable) {
  const std::string file = write("a.bin", "12345").native();
  const std::string msu = write("pack/a.MSU", "x").native();
  const std::string folder = (dir_ / "pack").native();
  // The file holds five bytes, so a declared size of 4 cannot match.
  ModResource sized = resource();
  sized.size = 4;
  ModResource sha1 = resource();
  sha1.normalized_sha1 = std::string(40, 'a');
  ModResource pack = resource("file-or-directory");
  pack.identity = "snes.msu1.pack";
  // The verdict and the text are kept apart because an optional resource with no path is
  // acceptable although its status says it is not selected.
  struct Case {
    ModResource r;
    std::string path, status;
    bool ok;
  };
  // For the pack, a folder and an .MSU file in capitals both pass, while a.bin2 is refused for its
  // extension. The SHA-1 case passes with a digest that the file does not have, because that check
  // is left until launch and the text says so.
  const Case cases[] = {
      {resource("", false), "", "Not selected", true},
      {resource(), "", "Required: select a file", false},
      {resource("folder"), "", "Required: select a folder", false},
      {resource("directory"), file, "Folder not found", false},
      {resource("folder"), folder, "Selected", true},
      {pack, folder, "Selected", true},
      {pack, msu, "Selected", true},
      {pack, write("a.bin2", "x").native(), "Select an .msu file", false},
      {resource(), folder, "File not found", false},
      {resource(), (dir_ / "missing").native(), "File not found", false},
      {sized, file, "File size does not match", false},
      {sha1, file, "Selected; identity verified at launch", true},
      {resource(), file, "Selected", true},
  };
  for (const Case& c : cases) {
    std::string status;
    EXPECT_EQ(resource_status(c.r, c.path, &status), c.ok) << c.path << " " << c.r.format;
    EXPECT_EQ(status, c.status) << c.path << " " << c.r.format;
  }
}

int g_identify_calls = 0;
// Stands in for the host's identification. It counts its calls, which makes cache hits visible,
// and supplies a message that should reach the status unchanged.
int32_t fake_identify(const char*, const KnownRomEntry*, int32_t, const char*, const char*, const char*, RomIdentity*,
                      char* msg, size_t size) {
  g_identify_calls++;
  snprintf(msg, size, "Wrong ROM: this is another release.");
  return 1;
}
// Fails with an empty message, which forces the caller to use its own fallback text.
int32_t silent_identify(const char*, const KnownRomEntry*, int32_t, const char*, const char*, const char*,
                        RomIdentity*, char* msg, size_t) {
  g_identify_calls++;
  msg[0] = 0;
  return 2;
}

TEST_F(Resources, IdentityCheckAndItsCache) {
  const fs::path rom = write("game.sfc", std::string(4096, 'r'));
  std::string digest;
  ASSERT_TRUE(rom_sha256_hex(rom, digest, nullptr));
  ModResource r = resource();
  r.normalized_sha256 = digest;
  std::string status;
  // Read after the digest was computed above, so only hashing done by resource_status is counted
  // below.
  const uint64_t hashed = rom_identity_hash_count();
  EXPECT_TRUE(resource_status(r, rom.native(), &status));
  EXPECT_EQ(status, "ROM verified");
  EXPECT_TRUE(resource_status(r, rom.native(), &status));
  EXPECT_EQ(rom_identity_hash_count(), hashed + 1);  // unchanged: hashed once
  // The bytes stay the same and only the modification time moves. A new hash shows that the cache
  // goes by the time and does not notice that the content is equal.
  fs::last_write_time(rom, fs::last_write_time(rom) + std::chrono::seconds(5));
  EXPECT_TRUE(resource_status(r, rom.native(), &status));
  EXPECT_EQ(rom_identity_hash_count(), hashed + 2);  // touched: hashed again

  set_rom_identify_for_test(fake_identify);
  g_identify_calls = 0;
  // A digest the file does not have, so the check fails and the host is asked to explain.
  r.normalized_sha256 = std::string(64, 'b');
  EXPECT_FALSE(resource_status(r, rom.native(), &status));
  EXPECT_EQ(status, "Wrong ROM: this is another release.");
  EXPECT_FALSE(resource_status(r, rom.native(), &status));
  // Two failing checks but one call: the explanation is cached together with the failure.
  EXPECT_EQ(g_identify_calls, 1);
  // Handing over a table of known ROMs makes the cached explanation stale, even when the table is
  // empty, since the explanation may depend on it.
  snes_mod_runtime_set_known_roms(nullptr, 0);
  EXPECT_FALSE(resource_status(r, rom.native(), &status));
  EXPECT_EQ(g_identify_calls, 2);
  set_rom_identify_for_test(silent_identify);
  // A different expected digest is a new question about the same file, so the earlier explanation
  // is not reused.
  r.normalized_sha256 = std::string(64, 'c');
  EXPECT_FALSE(resource_status(r, rom.native(), &status));
  EXPECT_EQ(status, "Wrong ROM: select the original supported version");
}

TEST_F(Resources, RomSizeLimit) {
  ModResource r = resource();
  r.normalized_sha256 = std::string(64, 'd');
  set_rom_identify_for_test(silent_identify);
  // 67,108,864 bytes is 64 MiB, the largest size accepted. One byte more is refused.
  for (uint64_t size : {67108864ull, 67108865ull}) {
    const fs::path p = dir_ / ("sparse" + std::to_string(size));
    // Creates an empty file and then extends it, which avoids writing 64 MiB of data.
    std::ofstream(p, std::ios::binary).flush();
    fs::resize_file(p, size);
    std::string status;
    const uint64_t hashed = rom_identity_hash_count();
    EXPECT_FALSE(resource_status(r, p.native(), &status));
    EXPECT_EQ(status, size == 67108864 ? "Wrong ROM: select the original supported version" : "ROM size is invalid");
    // The counter rises only for the accepted size, so an oversized file is turned away before any
    // hashing.
    EXPECT_EQ(rom_identity_hash_count(), hashed + (size == 67108864 ? 1 : 0));
  }
}

TEST_F(Resources, CopierHeaderRule) {
  struct Case {
    size_t size;
    size_t skip;
  };
  // 524,800 = 512 + 16 x 32,768; 525,824 = 512 + 513 x 1,024 (the host's rule).
  for (const Case& c : {Case{524800, 512}, Case{524288, 0}, Case{525824, 512}}) {
    std::string bytes(c.size, '\0');
    for (size_t i = 0; i < c.size; i++) bytes[i] = (char)(i * 7);
    const fs::path p = write("image" + std::to_string(c.size), bytes);
    std::string digest, direct;
    // The digest has to cover the image without its copier header. The size 525,824 leaves 1,536
    // bytes over when divided by 32,768, so this case depends on the 1,024 byte rule.
    ASSERT_TRUE(rom_sha256_hex(p, digest, nullptr));
    // The expected value comes from a second file that holds only the body, hashed with
    // sha256_buffer, so it does not pass through the header rule under test.
    const fs::path body = write("body" + std::to_string(c.size), bytes.substr(c.skip));
    std::vector<uint8_t> raw;
    ASSERT_TRUE(read_file_bytes(body, raw, nullptr));
    uint8_t d[32];
    sha256_buffer(raw.data(), raw.size(), d);
    char hex[65];
    // Each call writes two digits and a NUL, and the next call overwrites that NUL. The last one
    // lands at index 64, hence the 65 bytes.
    for (int i = 0; i < 32; i++) snprintf(hex + 2 * i, 3, "%02x", d[i]);
    EXPECT_EQ(digest, std::string(hex, 64)) << c.size;
  }
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(read_file_bytes(dir_ / "none", out, &error));
  EXPECT_EQ(error, "cannot open " + (dir_ / "none").native());
}

// Builds a package in memory with one presentation feature and one resource. Every package made
// here uses the same shared key, which is what lets one package see a path chosen in another.
ModPackageVersion package(const std::string& id, const fs::path& root) {
  ModPackageVersion p;
  p.id = id;
  p.version = "1.0";
  p.name = id;
  p.root = root;
  ModFeature f;
  f.id = "feat";
  f.name = "Feature";
  f.presentation_only = true;
  p.features.push_back(f);
  ModResource r = resource();
  r.shared_key = "shared.rom";
  p.resources.push_back(r);
  return p;
}

TEST_F(Resources, SharedKeysAndTheCEntry) {
  ModRuntimeState& s = mod_runtime_state();
  s.packages["a"]["1.0"] = package("a", dir_ / "a");
  s.packages["b"]["1.0"] = package("b", dir_ / "b");
  const ModPackageVersion& a = s.packages["a"]["1.0"];
  const ModPackageVersion& b = s.packages["b"]["1.0"];
  EXPECT_EQ(resource_path(s, b, b.features[0], b.resources[0]), "");
  // The path is set for package a only. Package b finds it through the shared key, having no path
  // of its own.
  feature_preference(s, a, "feat").resource_paths["res"] = "/roms/other.sfc";
  EXPECT_EQ(resource_path(s, b, b.features[0], b.resources[0]), "/roms/other.sfc");
  feature_preference(s, a, "feat") = FeaturePreference{};  // the first is switched off and forgets it
  EXPECT_EQ(resource_path(s, b, b.features[0], b.resources[0]), "/roms/other.sfc");  // kept under the key

  char buf[32];
  const std::string path = "/roms/other.sfc";
  // The path has 15 characters, so 16 bytes are just enough with the NUL. With 15 the call fails
  // and leaves an empty string, not a shortened path.
  EXPECT_EQ(snes_mod_runtime_resource_path_c("b", "feat", "res", buf, (uint32_t)path.size() + 1), 1);
  EXPECT_EQ(std::string(buf), path);
  EXPECT_EQ(snes_mod_runtime_resource_path_c("b", "feat", "res", buf, (uint32_t)path.size()), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(snes_mod_runtime_resource_path_c("b", "feat", "nope", buf, sizeof buf), 0);
  EXPECT_EQ(snes_mod_runtime_resource_path_c("b", "nope", "res", buf, sizeof buf), 0);
}

void presentation_activate() {}

TEST_F(Resources, PresentationClaims) {
  ModRuntimeState& s = mod_runtime_state();
  // This package should be accepted: manifests may lie at any depth, and the data file behind the
  // linked folder does not count against it.
  write("only/manifest.toml", "x");
  write("only/sub/manifest.toml", "x");
  fs::create_directories(dir_ / "outside");
  write("outside/data.bin", "x");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "only/linked");
  write("text/manifest.toml", "x");
  write("text/readme.txt", "x");
  write("filelink/manifest.toml", "x");
  // A link to a single file does count as a shipped file, unlike the link to a folder above.
  fs::create_symlink(dir_ / "outside/data.bin", dir_ / "filelink/data.bin");
  struct Case {
    const char* id;
    bool accepted;
    const char* printed;
  };
  const Case cases[] = {
      {"only", true, ""},
      {"text", false, "mods: text claims presentation_only but ships files beyond its manifest -- the claim is refused\n"},
      {"filelink", false,
       "mods: filelink claims presentation_only but ships files beyond its manifest -- the claim is refused\n"},
  };
  for (const Case& c : cases) {
    ModPackageVersion v = package(c.id, dir_ / c.id);
    testing::internal::CaptureStderr();
    EXPECT_EQ(presentation_claim_accepted(s, v, v.features[0]), c.accepted) << c.id;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed) << c.id;
  }

  // A plugin without the presentation mark refuses the claim at every call.
  ModPackageVersion v = package("only", dir_ / "only");
  // The folder is the one accepted above, so the plugin is the only possible cause of the refusal.
  v.features[0].plugins = {"unmarked-plugin"};
  for (int i = 0; i < 2; i++) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(presentation_claim_accepted(s, v, v.features[0]));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "mods: only/feat claims presentation_only, but this build does not classify plugin "
              "'unmarked-plugin' as presentation -- the claim is refused and the feature is treated as "
              "simulation-affecting\n");
  }
  ASSERT_EQ(snes_mod_register_presentation_plugin("marked-plugin", presentation_activate), 1);
  v.features[0].plugins = {"marked-plugin"};
  EXPECT_TRUE(presentation_claim_accepted(s, v, v.features[0]));
  // With everything else still acceptable, a feature that does not make the claim gets false.
  v.features[0].presentation_only = false;
  EXPECT_FALSE(presentation_claim_accepted(s, v, v.features[0]));
}

}  // namespace
