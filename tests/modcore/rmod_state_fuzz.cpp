// libFuzzer target: arbitrary bytes as a mods root's state.toml, read over
// a catalogue with one installed package (so resource blocks can infer
// their feature). Reading never fails; the selections it leaves are written
// out, read again into a fresh context and must give the same text.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes a seed state file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "modcore/rmod/rmod_manifest.h"
#include "modcore/rmod/rmod_state.h"

namespace {

using namespace modcore::rmod;

const char kManifest[] =
    "format_version = 1\nid = \"pkg\"\nversion = \"1.0\"\nname = \"P\"\n[[target]]\ngame_id = \"g\"\n"
    "rom_sha256 = \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"\n"
    "[[feature]]\nid = \"a\"\nname = \"A\"\n[[feature]]\nid = \"b\"\nname = \"B\"\n"
    "[[resource]]\nfeature = \"b\"\nid = \"rom\"\nlabel = \"R\"\n[[resource]]\nfeature = \"a\"\nid = \"rom\"\n"
    "label = \"R\"\n";

void seed_catalog(ModCoreContext& c) {
  ModManifest m;
  if (!parse_mod_manifest_text(kManifest, m, nullptr)) std::abort();
  c.catalog["pkg"]["1.0"] = m;
}

void write_seed() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  const std::string seed =
      "format_version = 1\n\n[[package]]\nid = \"pkg\"\nversion = \"1.0\"\n\n[[feature]]\npackage_id = \"pkg\"\n"
      "id = \"a\"\nenabled = true # on\n\n[feature.values]\nspeed = \"3\"\nname = \"a \\\"b\\\" \\\\ \\t\"\n\n"
      "[[resource]]\npackage_id = \"pkg\"\nid = \"rom\"\nfeature_id = \"b\"\npath = \"/r\"\n[[resource]]\r\n"
      "package_id = \"gone\"\nid = \"x\"\npath = \"/y\"\n";
  if (FILE* f = std::fopen((std::string(dir) + "/seed0").c_str(), "wb")) {
    std::fwrite(seed.data(), 1, seed.size(), f);
    std::fclose(f);
  }
}

// Option ids are written unquoted: only identifiers are sure to read back
// as the same key.
bool keys_are_identifiers(const ModCoreContext& c) {
  for (const auto& [id, p] : c.selections)
    for (const auto& [fid, f] : p.features)
      for (const auto& [key, value] : f.values)
        if (!is_valid_mod_id(key)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = false;
  if (!seeded) {
    seeded = true;
    write_seed();
  }
  ModCoreContext first;
  seed_catalog(first);
  read_mod_state_text(first, std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string text = mod_state_text(first);
  if (!keys_are_identifiers(first)) return 0;
  ModCoreContext second;
  seed_catalog(second);
  read_mod_state_text(second, text);
  if (mod_state_text(second) != text) std::abort();
  return 0;
}
