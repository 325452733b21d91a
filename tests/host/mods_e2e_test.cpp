// The host starting the mod runtime, as a process: a clean mods tree starts
// with mods, a package folder that does not match its manifest leaves the
// run without mods (one line) and the image still runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/checksum/checksum.h"
#include "tests/host/entry_test_util.h"

namespace {

class ModsE2E : public HostTempDir {
 protected:
  std::string image_sha256() {
    const std::string image = read(WIRING_PADS_IMAGE);
    uint8_t d[32];
    sha256_buffer(image.data(), image.size(), d);
    char hex[65];
    for (int i = 0; i < 32; i++) snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return std::string(hex, 64);
  }
  ChildResult run() {
    write(path("t.ini"), entry_test_config());
    sha_ = image_sha256();
    return run_child(MODS_HOST_EXE,
                     {"--config", "t.ini", "--capture-out", "o", "--capture-size", "256x224", "--exit-at-frame", "5",
                      WIRING_PADS_IMAGE},
                     dir_, {{"MODS_HOST_SHA256", sha_.c_str()}});
  }
  std::string sha_;
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

TEST_F(ModsE2E, CleanTreeStartsWithMods) {
  const ChildResult r = run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out + r.err, "mods: unavailable"), 0u) << r.out << r.err;
  EXPECT_TRUE(std::filesystem::is_directory(path("mods/preloaded/packages")));
}

TEST_F(ModsE2E, MismatchedPackageRunsWithoutMods) {
  std::filesystem::create_directories(path("mods/preloaded/packages/wrong/1.0"));
  write(path("mods/preloaded/packages/wrong/1.0/manifest.toml"),
        "format_version = 1\nid = \"other\"\nversion = \"1.0\"\nname = \"N\"\n[[target]]\ngame_id = \"mods-host\"\n"
        "rom_sha256 = \"" + std::string(64, 'a') + "\"\n[[feature]]\nid = \"f\"\nname = \"F\"\n");
  const ChildResult r = run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(count(r.out + r.err, "mods: unavailable: package directory does not match manifest: "), 1u)
      << r.out << r.err;
}

}  // namespace
