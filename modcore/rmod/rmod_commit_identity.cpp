// The active mod identity stream (see rmod_commit.h).
#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "modcore/archive/digest.h"
#include "modcore/rmod/rmod_catalog.h"
#include "modcore/rmod/rmod_commit.h"
#include "modcore/rmod/rmod_select.h"
#include "modcore/rmod/rmod_values.h"

namespace modcore::rmod {

namespace {

namespace fs = std::filesystem;

// Bounds on the work one directory record can cause.
constexpr uint64_t kMaxEntries = 4096;
// Depth counts from 0 for entries directly in the folder, so a relative path may have up to 17
// names.
constexpr int kMaxDepth = 16;
// Shared by all files of one directory record, not granted to each file.
constexpr uint64_t kMaxBytes = 268435456;

bool refuse(std::string& error) {
  error = kContentRefused;
  return false;
}

// Answers true when the path cannot be resolved as well, so that a doubtful path is refused. The
// textual test catches forms such as "/mods/..", which normalises to "/".
bool is_file_system_root(const fs::path& path) {
  std::error_code ec;
  const fs::path lexical = fs::absolute(path, ec).lexically_normal();
  if (ec || lexical == lexical.root_path()) return true;
  // The same folder reached through a linked parent is the root all the same.
  const fs::path real = fs::canonical(path, ec);
  return ec || real == real.root_path();
}

// The relative path is what gets sorted and hashed; the full path is only used to open the file.
struct KeptFile {
  std::string relative;
  fs::path path;
};

// Collects and checks the whole tree before hashing any file, so a tree over a limit is refused
// without reading its contents. The stream then depends on relative paths and contents, not on
// where the folder lies.
bool append_directory(const fs::path& dir, std::string& stream, std::string& error) {
  if (is_file_system_root(dir)) return refuse(error);
  std::vector<KeptFile> files;
  std::vector<std::string> names;  // the walk's current relative path, one name per depth
  uint64_t entries = 0, bytes = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
  // An error while advancing also ends the walk, so ec is tested again after the loop; without
  // that, a partial listing would pass for the whole folder.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& e = *it;
    const int depth = it.depth();
    if (++entries > kMaxEntries || depth > kMaxDepth) return refuse(error);
    std::error_code sc;
    const fs::file_status st = e.symlink_status(sc);
    if (sc || st.type() == fs::file_type::symlink || !is_strictly_inside(dir, e.path())) return refuse(error);
    // Cutting the list to the entry's depth drops the names of folders already left. After
    // "a/b.txt" at depth 1, an entry "c.txt" at depth 0 shortens the list to nothing and then adds
    // "c.txt".
    names.resize((size_t)depth);
    names.push_back(e.path().filename().string());
    // A directory leaves its name in the list for its children but adds no record, so an empty
    // folder does not affect the identity.
    if (st.type() == fs::file_type::directory) continue;
    if (st.type() != fs::file_type::regular) return refuse(error);
    const uintmax_t size = e.file_size(sc);
    // Comparing with the remaining allowance avoids overflow in the sum; bytes never exceeds
    // kMaxBytes.
    if (sc || size > kMaxBytes - bytes) return refuse(error);
    bytes += size;
    std::string relative;
    for (const std::string& n : names) relative += (relative.empty() ? "" : "/") + n;
    files.push_back({std::move(relative), e.path()});
  }
  if (ec) return refuse(error);
  // Directory listings come in no fixed order, and without sorting the same files could give
  // different identities.
  std::sort(files.begin(), files.end(), [](const KeptFile& a, const KeptFile& b) { return a.relative < b.relative; });
  append_identity_field(stream, "directory");
  // The count shows where the file records end, so the fields that follow cannot be read as more
  // files.
  append_identity_field(stream, std::to_string(files.size()));
  for (const KeptFile& f : files) {
    std::string digest;
    if (!file_sha256_hex(f.path, digest, &error)) return false;
    append_identity_field(stream, f.relative);
    append_identity_field(stream, digest);
  }
  return true;
}

}  // namespace

// "file" becomes the bytes 4, 0, 0, 0, 0, 0, 0, 0 and then its four letters. The length keeps the
// fields "ab", "c" distinct from "a", "bc", which plain joining would not.
void append_identity_field(std::string& stream, std::string_view bytes) {
  uint64_t n = bytes.size();
  for (int i = 0; i < 8; i++, n >>= 8) stream.push_back((char)(uint8_t)(n & 0xFF));
  stream.append(bytes);
}

bool append_content_identity(const fs::path& path, std::string& stream, std::string& error) {
  // The link test must precede fs::status, which follows links and would report the target's type.
  if (path.empty() || is_link(path)) return refuse(error);
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (!ec && st.type() == fs::file_type::regular) {
    std::string digest;
    if (!file_sha256_hex(path, digest, &error)) return false;
    append_identity_field(stream, "file");
    append_identity_field(stream, digest);
    return true;
  }
  if (ec || st.type() != fs::file_type::directory) return refuse(error);
  return append_directory(path, stream, error);
}

// Appends in catalogue order and may leave a partial stream on failure, which the caller must
// discard. A package without enabled features adds nothing, so installing one that is not used
// keeps the identity unchanged.
bool build_active_identity(ModCoreContext& c, std::string& stream, std::string& error) {
  append_identity_field(stream, "vb-active-mods-v1");
  append_identity_field(stream, c.target_game_id);
  append_identity_field(stream, c.target_rom_sha256);
  for (const auto& [package_id, versions] : c.catalog) {
    const ModManifest* m = selected_manifest(c, package_id);
    if (!m) continue;
    std::vector<const ManifestFeature*> enabled;
    for (const ManifestFeature& f : m->features)
      if (feature_enabled(c, *m, f)) enabled.push_back(&f);
    if (enabled.empty()) continue;
    append_identity_field(stream, "package");
    append_identity_field(stream, m->id);
    append_identity_field(stream, m->version);
    if (!append_content_identity(m->directory, stream, error)) return false;
    for (const ManifestFeature* f : enabled) {
      append_identity_field(stream, "feature");
      append_identity_field(stream, f->id);
      for (const ManifestOption& o : m->options) {
        if (o.feature != f->id) continue;
        append_identity_field(stream, "option");
        append_identity_field(stream, o.id);
        // The effective value is hashed, so choosing the default explicitly gives the same
        // identity as leaving the option alone.
        append_identity_field(stream, mod_state_option_value(c, *m, f->id, o));
      }
      for (const ManifestResource& r : m->resources) {
        if (r.feature != f->id) continue;
        append_identity_field(stream, "resource");
        append_identity_field(stream, r.id);
        const std::string path = mod_state_resource_path(c, *m, f->id, r);
        // A resource with no path gets a marker instead of failing the commit. For a chosen one
        // the content is recorded and not the path, so moving the same file elsewhere does not
        // change the identity.
        if (path.empty())
          append_identity_field(stream, "unselected");
        else if (!append_content_identity(path, stream, error))
          return false;
      }
    }
  }
  return true;
}

}  // namespace modcore::rmod
