// The small C entry points of the mod runtime: the last error, the known
// images, package roots, the cosmetic allowlist and the installed-package
// rows. The provider accessors live with the table (provider.cpp).
#include <cstdlib>
#include <cstring>

#include "mods/mod_runtime.h"
#include "mods/runtime_state.h"

using namespace mods;

// The pointer leads into the live record, so it holds only until the next failure message or a
// reset changes that string.
extern "C" const char* snes_mod_runtime_last_error(void) { return mod_runtime_state().last_error.c_str(); }

// The table is kept by pointer, so it must outlive its use. A null table or a count of zero or
// less is stored as null and 0 together; the generation still rises.
extern "C" void snes_mod_runtime_set_known_roms(const KnownRomEntry* table, int32_t count) {
  KnownRoms& k = known_roms();
  k.table = count > 0 ? table : nullptr;
  k.count = table && count > 0 ? count : 0;
  k.generation++;
}

// A non-empty version must match an installed one exactly, with no fallback; null or empty takes
// the active version. The buffer is emptied first, so a path too long for it leaves an empty
// string and returns 0.
extern "C" int32_t snes_mod_runtime_package_root_c(const char* package_id, const char* version, char* out,
                                                   uint32_t capacity) {
  return guarded("snes_mod_runtime_package_root_c", 0, [&] {
    if (out && capacity) out[0] = '\0';
    const ModRuntimeState& s = mod_runtime_state();
    if (!package_id || !out || capacity == 0 || !s.initialized) return 0;
    const ModPackageVersion* v = nullptr;
    if (version && version[0]) {
      const auto pkg = s.packages.find(package_id);
      if (pkg == s.packages.end()) return 0;
      const auto it = pkg->second.find(version);
      if (it == pkg->second.end()) return 0;
      v = &it->second;
    } else {
      v = active_version(s, package_id);
    }
    return v && copy_text_field(out, capacity, path_to_string(v->root), true) ? 1 : 0;
  });
}

// Returns the full length without the terminator, even when the copy is cut: a 10-byte text with
// capacity 4 stores 3 bytes and returns 10. A null buffer just asks for the length.
extern "C" uint32_t snes_mod_runtime_get_cosmetic_allow(char* out, uint32_t capacity) {
  return guarded("snes_mod_runtime_get_cosmetic_allow", 0u, [&] {
    const std::string& text = mod_runtime_state().cosmetic_allowlist;
    if (out && capacity) copy_text_field(out, capacity, text, false);
    return (uint32_t)text.size();
  });
}

extern "C" void snes_mod_runtime_free(void* buffer) { std::free(buffer); }

extern "C" int32_t snes_mod_runtime_list_packages(SnesModInstalledPackage* rows, int32_t capacity) {
  return guarded("snes_mod_runtime_list_packages", 0, [&] {
    const ModRuntimeState& s = mod_runtime_state();
    if (!rows || capacity <= 0 || !s.initialized) return 0;
    int32_t n = 0;
    for (const auto& [id, versions] : s.packages) {
      for (const auto& [version, v] : versions) {
        // Tested before rows[n] is formed, which keeps the write inside the array.
        if (n == capacity) return n;
        if (v.engine_owned) continue;
        SnesModInstalledPackage& row = rows[n];
        std::memset(&row, 0, sizeof row);
        if (!copy_text_field(row.id, sizeof row.id, id, true) ||
            !copy_text_field(row.version, sizeof row.version, version, true)) {
          // As n has not advanced, the next version reuses this slot; clearing it leaves no
          // half-filled row if none follows.
          std::memset(&row, 0, sizeof row);
          continue;
        }
        // A name that does not fit leaves the field empty but keeps the row.
        copy_text_field(row.name, sizeof row.name, v.name.empty() ? id : v.name, true);
        n++;
      }
    }
    return n;
  });
}
