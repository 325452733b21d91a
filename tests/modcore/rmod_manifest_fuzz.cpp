// libFuzzer target: arbitrary bytes as a package's manifest.toml. A parse
// either succeeds with a record that passes the checks again, or fails with
// a message.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes a seed manifest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "modcore/rmod/rmod_manifest.h"

namespace {

void write_seed() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  const std::string seed =
      "format_version = 1\nid = \"pkg\"\nversion = \"1.0.0\"\nname = \"Package\" # c\n[[target]]\ngame_id = \"g\"\n"
      "rom_sha256 = \"" + std::string(64, 'a') + "\"\n[[feature]]\nid = \"f1\"\nname = \"One\"\nrequires = \"a/b, c/d\"\n"
      "[[option]]\nfeature = \"f1\"\nid = \"o\"\nlabel = \"Mode\"\ntype = \"choice\"\ndefault = \"x\"\n"
      "[[option.choice]]\nvalue = \"x\"\nlabel = \"X\"\n[[resource]]\nfeature = \"f1\"\nid = \"r\"\nlabel = \"R\"\n"
      "size = 3\n[[plugin]]\nfeature = \"f1\"\nid = \"p.one\"\n";
  if (FILE* f = std::fopen((std::string(dir) + "/seed0").c_str(), "wb")) {
    std::fwrite(seed.data(), 1, seed.size(), f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    write_seed();
  }
  using namespace modcore::rmod;
  ModManifest m;
  std::string error;
  const bool ok = parse_mod_manifest_text(std::string_view(reinterpret_cast<const char*>(data), size), m, &error);
  if (ok != error.empty()) std::abort();
  if (ok) {
    if (!is_valid_mod_id(m.id) || m.targets.empty() || m.features.empty()) std::abort();
    for (const ManifestOption& o : m.options)
      if (!check_option_value(o, o.default_value, nullptr)) std::abort();
  }
  return 0;
}
