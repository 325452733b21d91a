// The variants that the packages in force declare, as records of the
// variant registry.
#include <cstdio>
#include <cstring>

#include "mods/catalogue.h"
#include "replay/variants.h"

namespace mods {

// Rebuilds the packages' share of the registry from nothing: their earlier records are removed
// first, then every variant of every active version is copied into a fixed-size record and
// registered.
void register_package_variants(ModRuntimeState& state) {
  variant_remove_packages();
  for (const ModPackageVersion* v : active_versions(state)) {
    for (const ModVariant& mv : v->variants) {
      GameVariant g;
      std::memset(&g, 0, sizeof g);
      // snprintf ends the text within the field, so a string that is too long is cut instead of
      // running into the next field.
      auto put = [](char* field, size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); };
      put(g.id, sizeof g.id, mv.id);
      put(g.display_name, sizeof g.display_name, mv.display_name);
      put(g.module, sizeof g.module, mv.module);
      put(g.save_namespace, sizeof g.save_namespace, mv.save_namespace);
      put(g.selector_group, sizeof g.selector_group, mv.selector_group);
      // The casts keep the low 32 bits of the order: 4294967301 (2^32 + 5) becomes 5.
      g.selector_order = (int32_t)(uint32_t)(uint64_t)mv.selector_order;
      g.has_selector_wram = mv.has_selector_wram ? 1 : 0;
      g.selector_address = mv.selector_wram_address;
      g.selector_value = mv.selector_wram_value;
      put(g.package, sizeof g.package, v->id);
      put(g.feature, sizeof g.feature, mv.feature);
      put(g.source_rom, sizeof g.source_rom, mv.source_rom);
      if (!mv.source_rom.empty()) {
        const ModResource* r = find_resource(*v, mv.feature, mv.source_rom);
        // The flag stays 0 from the memset unless the resource is found, names a digest and that
        // digest converts to 32 bytes.
        if (r && !r->sha256.empty() && hex_to_bytes(r->sha256, g.source_sha256, 32)) g.has_source_sha256 = 1;
      }
      if (!mv.patch.empty()) {
        for (const ModPatch& p : v->patches) {
          if (p.feature != mv.feature || p.id != mv.patch) continue;
          put(g.patch_path, sizeof g.patch_path, path_to_string(v->root / p.file));
          if (hex_to_bytes(p.target_sha256, g.target_sha256, 32)) g.has_target_sha256 = 1;
        }
      }
      // At most eight pokes are copied. With eleven declared, the last three are dropped and
      // poke_count says 8.
      const size_t pokes = mv.boot_pokes.size() < 8 ? mv.boot_pokes.size() : 8;
      for (size_t i = 0; i < pokes; i++) {
        g.boot_policy.pokes[i].address = mv.boot_pokes[i].address;
        g.boot_policy.pokes[i].value = mv.boot_pokes[i].value;
      }
      g.boot_policy.poke_count = (uint32_t)pokes;
      g.boot_policy.boot_entry = mv.boot_entry;
      variant_register_package(&g);
    }
  }
}

}  // namespace mods
