// The catalogue scan (see rmod_catalog.h).
#include "modcore/rmod/rmod_catalog.h"

#include <system_error>

namespace modcore::rmod {

namespace fs = std::filesystem;

namespace {

// Rebuilds the context's catalogue from disk, going through package folders and then version
// folders and parsing the manifest in each. Entries that are not directories and versions without
// a regular manifest are skipped, while a link, a bad manifest or a mismatched folder name ends
// the whole scan. Such an early end leaves the entries read so far in the catalogue, so its
// contents count only after a true result.
bool is_dir_entry(const fs::directory_entry& e) {
  std::error_code ec;
  const fs::file_status st = e.status(ec);  // the listing's type when known, else a status query
  if (ec) throw fs::filesystem_error("cannot read directory entry", e.path(), ec);
  return fs::is_directory(st);
}

}  // namespace

bool scan_mod_catalog(ModCoreContext& c, std::string& error) {
  c.catalog.clear();
  const fs::path packages = c.mods_root / "packages";
  std::error_code ec;
  fs::create_directories(c.mods_root, ec);
  if (ec) return error = "cannot create mods root: " + ec.message(), false;
  // Tested before the folder is created, because create_directories accepts an existing link to a
  // directory and would let the scan continue through it.
  if (is_link(packages) || !is_strictly_inside(c.mods_root, packages))
    return error = "package catalog must be inside the mods directory", false;
  fs::create_directories(packages, ec);
  if (ec) return error = "cannot create mods directory: " + ec.message(), false;
  fs::directory_iterator outer(packages, ec);
  if (ec) return error = "cannot scan mods directory: " + ec.message(), false;
  for (const fs::directory_entry& pkg : outer) {
    if (is_link(pkg.path())) return error = "package directories cannot be links", false;
    if (!is_dir_entry(pkg)) continue;
    fs::directory_iterator inner(pkg.path(), ec);
    if (ec) return error = "cannot scan mods directory: " + ec.message(), false;
    for (const fs::directory_entry& ver : inner) {
      if (is_link(ver.path())) return error = "package versions cannot be links", false;
      if (!is_dir_entry(ver)) continue;
      const fs::path manifest_path = ver.path() / "manifest.toml";
      if (is_link(manifest_path)) return error = "manifest cannot be a link", false;
      if (!fs::is_regular_file(fs::symlink_status(manifest_path, ec))) continue;
      ModManifest m;
      if (!parse_mod_manifest(manifest_path, m, &error)) return false;
      // The folder names must repeat the manifest: packages/foo/1.0 has to declare id foo and
      // version 1.0. Two folders therefore cannot claim the same catalogue slot.
      if (m.id != pkg.path().filename().string() || m.version != ver.path().filename().string())
        return error = "package directory does not match manifest: " + manifest_path.string(), false;
      m.directory = ver.path();
      // std::move is only a cast; the contents move in the assignment, after both lookups have
      // used the id and version as keys.
      c.catalog[m.id][m.version] = std::move(m);
    }
  }
  return true;
}

}  // namespace modcore::rmod
