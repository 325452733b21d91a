// libFuzzer target: arbitrary bytes as a "manifest.toml" text. An accepted
// manifest must satisfy the rules its checks promise.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes the tests' manifests
// there as seeds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mods/manifest.h"
#include "tests/mods/manifest_samples.h"

namespace {

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  const std::string seeds[] = {manifest_samples::minimal(), manifest_samples::full()};
  int i = 0;
  for (const std::string& s : seeds) {
    const std::string path = std::string(dir) + "/seed" + std::to_string(i++);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(s.data(), 1, s.size(), f);
      std::fclose(f);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    write_seeds();
  }
  mods::ModPackageVersion p;
  std::string error;
  const bool ok = mods::load_package_manifest_text(std::string((const char*)data, size), p, error);
  if (ok != error.empty()) std::abort();
  if (ok) {
    if (!mods::is_valid_mod_id(p.id) || p.targets.empty() || p.features.empty()) std::abort();
    for (const mods::ModOption& o : p.options)
      if (!mods::validate_option_value(o, o.default_value, error)) std::abort();
    for (const mods::ModVariant& v : p.variants)
      if (v.boot_pokes.size() > 8 || v.boot_entry >= 0x1000000 || v.display_name.empty()) std::abort();
  }
  return 0;
}
