// libFuzzer target: arbitrary bytes as the mod set a netplay host sent,
// checked and adopted against a small installation. Statuses stay within
// 0-4 and the local set stays a well-formed text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mods/catalogue.h"
#include "mods/mod_runtime.h"
#include "tests/scratch_folders.h"

namespace {

// The manifest's target and the initialisation both take this value, so the installed package
// counts as made for the running title.
const std::string kSha(64, 'a');

// The folder and its manifest are made once per process, because the static root stays filled
// after the first call. Later calls only drop the saved state and initialise again, so what one
// input adopted does not reach the next.
void start() {
  static std::string root;
  if (root.empty()) {
    root = scratch_folders::make("/tmp/quillon_netplay_fuzz_XXXXXX");
    if (root.empty()) std::abort();
    const std::filesystem::path dir = std::filesystem::path(root) / "packages/pkg/1.0";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "manifest.toml")
        << "format_version = 1\nid = \"pkg\"\nversion = \"1.0\"\nname = \"P\"\n[[target]]\ngame_id = \"g\"\n"
        << "rom_sha256 = \"" << kSha << "\"\n[[feature]]\nid = \"f\"\nname = \"F\"\ndefault_enabled = true\n"
        << "[[option]]\nfeature = \"f\"\nid = \"a\"\nlabel = \"A\"\ntype = \"integer\"\ndefault = 1\nmax = 5\n"
        << "[[option]]\nfeature = \"f\"\nid = \"c\"\nlabel = \"C\"\ntype = \"choice\"\ndefault = \"x\"\n"
        << "[[option.choice]]\nvalue = \"x\"\nlabel = \"X\"\n[[option.choice]]\nvalue = \"y\"\nlabel = \"Y\"\n";
  }
  // The error code form is used because state.toml is absent on the first call, and that must not
  // throw.
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(root) / "state.toml", ec);
  if (!mods::mod_runtime_initialize(root, "g", kSha, nullptr)) std::abort();
}

// With QUILLON_FUZZ_SEED_DIR set, the first call writes sets as seeds.
void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  // The second seed moves both options off their defaults, with a=5 right at the maximum, and adds
  // a package that is not installed.
  const std::string seeds[] = {"pkg@1.0/f a=1 c=x\n", "pkg@1.0/f a=5 c=y\nother@2/g\n", "(none)\n"};
  int i = 0;
  for (const std::string& s : seeds) std::ofstream(std::string(dir) + "/seed" + std::to_string(i++)) << s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    write_seeds();
  }
  start();
  // The input has no terminator, so it is copied into a string first. A zero byte inside the input
  // ends the text there for both calls.
  const std::string host((const char*)data, size);
  char message[96];
  const int32_t checked = snes_mod_runtime_check_set_c(host.c_str(), message, sizeof message);
  const int32_t adopted = snes_mod_runtime_adopt_set_c(host.c_str(), message, sizeof message);
  if (checked < 0 || checked > 4 || adopted < 0 || adopted > 4) std::abort();
  char set[256];
  const int32_t length = snes_mod_runtime_effective_set_c(set, sizeof set);
  if (length <= 0 || set[std::string(set).size() - 1] != '\n') std::abort();
  return 0;
}
