/*
 * Finds the path a user chose for a mod resource, judges whether it is usable, and decides whether
 * a feature's presentation-only claim holds. resource_path supplies the path and resource_status
 * checks it from cheap to costly: selection, kind, size, then the ROM hash through
 * identity_status. Hashes are cached per path, because hashing reads the whole file. The package
 * scan behind presentation claims is cached too, but in the runtime state. read_file_bytes does
 * the bounded reading beneath the hashing.
 */
#include "mods/resources.h"

#include <cerrno>
#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "host/base/image_id.h"
#include "modcore/archive/digest.h"
#include "mods/mod_runtime.h"
#include "runtime/file/regular_file.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMaxRead = 268435456;     // 256 MiB
constexpr uint64_t kMaxRomSize = 67108864;   // 64 MiB

// Holds two results with separate lifetimes: digest stands while size and modified match the file,
// and message stands while expected and generation match the request.
struct IdentityEntry {
  uint64_t size = 0;
  fs::file_time_type modified{};
  std::string digest, expected, message;
  uint32_t generation = 0;
};

std::map<std::string, IdentityEntry>& identity_cache() {
  static std::map<std::string, IdentityEntry> cache;
  return cache;
}

// Replaceable through set_rom_identify_for_test, where a null function restores the default.
RomIdentifyFn g_rom_identify = rom_identify_file;
uint64_t g_hashes = 0;

enum class Kind { file, folder, file_or_folder };

// The directory test comes first, so it wins over the format text; an unrecognized format is
// treated as a plain file.
Kind kind_of(const ModResource& r) {
  if (resource_is_directory(r)) return Kind::folder;
  if (r.format == "file-or-directory") return Kind::file_or_folder;
  return Kind::file;
}

// Lets callers pass a null status when they need just the verdict.
bool set(std::string* status, const char* text, bool result) {
  if (status) *status = text;
  return result;
}

// Lowers ASCII letters only, independent of locale: ".MSU" becomes ".msu", other bytes stay as
// they are.
std::string lower_extension(const fs::path& p) {
  std::string ext = p.extension().native();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return ext;
}

// Step 5 of the status check: the file's identity against the declared
// normalized SHA-256, through the cache.
bool identity_status(const ModResource& r, const std::string& path, std::string* status) {
  std::error_code ec;
  const uint64_t size = fs::file_size(path, ec);
  if (ec || size > kMaxRomSize) return set(status, "ROM size is invalid", false);
  const fs::file_time_type modified = fs::last_write_time(path, ec);
  if (ec) return set(status, "Cannot read ROM", false);
  auto& cache = identity_cache();
  auto it = cache.find(path);
  // A changed size or modification time forces a new hash; otherwise the file is not read again.
  if (it == cache.end() || it->second.size != size || it->second.modified != modified) {
    std::string digest;
    g_hashes++;
    // Returns before the cache is touched, so a failed read is not remembered and the next check
    // tries again. The attempt has already been counted in g_hashes.
    if (!rom_sha256_hex(path, digest, nullptr)) return set(status, "Cannot read ROM", false);
    IdentityEntry fresh;
    fresh.size = size;
    fresh.modified = modified;
    fresh.digest = digest;
    it = cache.insert_or_assign(path, std::move(fresh)).first;
  }
  IdentityEntry& e = it->second;
  if (e.digest == r.normalized_sha256) return set(status, "ROM verified", true);
  // The identify call serves to word the failure, so it is skipped when nobody wants the text.
  if (!status) return false;
  const KnownRoms& known = known_roms();
  // Two resources can point at one path yet expect different ROMs. They share the digest, but the
  // message is rebuilt when the expected hash or the known-ROM table's generation changes.
  if (e.expected != r.normalized_sha256 || e.generation != known.generation || e.message.empty()) {
    char text[256] = "";
    const int32_t code = g_rom_identify(path.c_str(), known.table, known.count, r.normalized_sha256.c_str(),
                                        nullptr, nullptr, nullptr, text, sizeof text);
    // The identifier's text is used when it returns nonzero and wrote something; otherwise the
    // general message stands in.
    e.message = code != 0 && text[0] ? text : "Wrong ROM: select the original supported version";
    e.expected = r.normalized_sha256;
    e.generation = known.generation;
  }
  *status = e.message;
  return false;
}

}  // namespace

void set_rom_identify_for_test(RomIdentifyFn fn) { g_rom_identify = fn ? fn : rom_identify_file; }
uint64_t rom_identity_hash_count() { return g_hashes; }

// A resource with a shared key ignores the feature's own stored path at first: the kept shared
// path wins, then the first non-empty path found among active versions whose resource has the same
// key. An empty result means nothing is selected.
std::string resource_path(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature,
                          const ModResource& resource) {
  if (!resource.shared_key.empty()) {
    const auto kept = state.shared_resource_paths.find(resource.shared_key);
    if (kept != state.shared_resource_paths.end()) return kept->second;
    for (const auto& [id, versions] : state.packages) {
      const ModPackageVersion* v = active_version(state, id);
      if (!v) continue;
      for (const ModResource& r : v->resources) {
        if (r.shared_key != resource.shared_key) continue;
        const std::string& path = feature_preference(state, *v, r.feature).resource_paths[r.id];
        // Stores the found path under the shared key, so later lookups skip the search and stay
        // with this choice.
        if (!path.empty()) return state.shared_resource_paths[resource.shared_key] = path;
      }
    }
    return std::string();
  }
  const auto& paths = feature_preference(state, version, feature.id).resource_paths;
  const auto it = paths.find(resource.id);
  return it == paths.end() ? std::string() : it->second;
}

// Returns whether the resource is acceptable, with the reason in status. An empty path passes for
// an optional resource, but once a path is set, an optional resource is checked like a required
// one.
bool resource_status(const ModResource& r, const std::string& path, std::string* status) {
  const Kind kind = kind_of(r);
  if (path.empty()) {
    if (!r.required) return set(status, "Not selected", true);
    return set(status, kind == Kind::folder ? "Required: select a folder" : "Required: select a file", false);
  }
  std::error_code ec;
  const bool is_dir = fs::is_directory(path, ec);
  bool checked_as_folder = false;
  if (kind == Kind::folder) {
    if (!is_dir) return set(status, "Folder not found", false);
    checked_as_folder = true;
  } else if (kind == Kind::file_or_folder && is_dir) {
    // A folder given where either kind is allowed skips the file checks, including the .msu
    // extension and the size.
    checked_as_folder = true;
  } else if (kind == Kind::file_or_folder && r.identity == "snes.msu1.pack" && lower_extension(path) != ".msu") {
    return set(status, "Select an .msu file", false);
  }
  if (!checked_as_folder) {
    if (!fs::is_regular_file(path, ec)) return set(status, "File not found", false);
    // A declared size of 0 means no size check. Otherwise the on-disk byte count must match
    // exactly, with any copier header included.
    if (r.size != 0) {
      const uint64_t size = fs::file_size(path, ec);
      if (ec || size != (uint64_t)r.size) return set(status, "File size does not match", false);
    }
  }
  // Without a declared SHA-256 no content is read here; a declared SHA-1 changes the wording, not
  // the verdict.
  if (r.normalized_sha256.empty())
    return set(status, r.normalized_sha1.empty() ? "Selected" : "Selected; identity verified at launch", true);
  return identity_status(r, path, status);
}

// Replaces out on success and leaves it untouched on failure. The error pointer may be null.
bool read_file_bytes(const fs::path& path, std::vector<uint8_t>& out, std::string* error) {
  uint8_t* bytes = nullptr;
  uint64_t size = 0;
  const RegularFileStatus status = regular_file_read(path.c_str(), kMaxRead, &bytes, &size);
  if (status == REGULAR_FILE_TOO_LARGE) {
    std::error_code ec;
    // Asks for the size again to put it in the message, giving for example "300000000 bytes, at
    // most 268435456 bytes (256 MiB)".
    const uintmax_t size = fs::file_size(path, ec);
    if (error)
      *error = "archive is too large: " + (ec ? std::string("over") : std::to_string(size) + " bytes,") +
               " at most " + std::to_string(kMaxRead) + " bytes (256 MiB)";
    return false;
  }
  if (status == REGULAR_FILE_SYSTEM_ERROR) {
    if (error) *error = "cannot open " + path_to_string(path);
    return false;
  }
  if (status != REGULAR_FILE_OK) {
    // Saved first, because building the message strings below could change errno.
    const int err = errno;
    if (error)
      *error = (status == REGULAR_FILE_READ_FAILED ? "cannot read " : "cannot open ") + path_to_string(path) +
               ": " + regular_file_status_text(status, err);
    return false;
  }
  out.assign(bytes, bytes + size);
  // The reader's buffer belongs to this function after a successful read, and its contents have
  // been copied into out.
  std::free(bytes);
  return true;
}

bool rom_sha256_hex(const fs::path& path, std::string& out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(path, bytes, error)) return false;
  // The copier header is left out of the hash, so a dump with one and the same dump without it
  // give the same digest. If 512 is reported for a 524800-byte file, the hash covers the last
  // 524288 bytes.
  const size_t skip = rom_copier_header_size(bytes.size());
  out = modcore::sha256_hex(bytes.data() + skip, bytes.size() - skip);
  return true;
}

// Walks the package folder with an explicit stack and stops at the first file not named
// manifest.toml. A folder or entry that cannot be read counts against the package. The answer is
// kept per "id@version", so later changes on disk go unseen while that entry remains.
bool package_ships_only_manifest(ModRuntimeState& state, const ModPackageVersion& version) {
  const std::string key = version.id + "@" + version.version;
  const auto kept = state.presentation_claims.find(key);
  if (kept != state.presentation_claims.end()) return kept->second;
  bool only = true;
  std::vector<fs::path> stack = {version.root};
  while (only && !stack.empty()) {
    const fs::path dir = stack.back();
    stack.pop_back();
    std::error_code ec;
    const std::vector<fs::path> entries = list_directory(dir, ec);
    if (ec) {
      only = false;
      break;
    }
    for (const fs::path& entry : entries) {
      const fs::file_status st = fs::status(entry, ec);
      // Tested before ec, since a missing link target may set ec as well and would otherwise end
      // the scan as a failure.
      if (st.type() == fs::file_type::not_found) continue;  // a dangling link
      if (ec) {
        only = false;
        break;
      }
      if (st.type() == fs::file_type::regular) {
        if (entry.filename() != "manifest.toml") {
          only = false;
          break;
        }
      } else if (st.type() == fs::file_type::directory) {
        // Not following linked folders also keeps a link back to a parent from looping the walk.
        if (!fs::is_symlink(entry, ec)) stack.push_back(entry);  // linked folders are not entered
      }
    }
  }
  state.presentation_claims[key] = only;
  return only;
}

// Accepts the claim when every listed plugin is classified as presentation and the package holds
// nothing but manifests. A feature with no plugins is decided by the folder scan alone.
bool presentation_claim_accepted(ModRuntimeState& state, const ModPackageVersion& version, const ModFeature& feature) {
  if (!feature.presentation_only) return false;
  for (const std::string& plugin : feature.plugins) {
    if (!plugin_is_presentation(plugin)) {
      std::fprintf(stderr,
                   "mods: %s/%s claims presentation_only, but this build does not classify plugin '%s' as "
                   "presentation -- the claim is refused and the feature is treated as simulation-affecting\n",
                   version.id.c_str(), feature.id.c_str(), plugin.c_str());
      return false;
    }
  }
  if (!package_ships_only_manifest(state, version)) {
    std::fprintf(stderr, "mods: %s claims presentation_only but ships files beyond its manifest -- the claim is refused\n",
                 version.id.c_str());
    return false;
  }
  return true;
}

}  // namespace mods

using namespace mods;

extern "C" int32_t snes_mod_runtime_resource_path_c(const char* package_id, const char* feature_id,
                                                    const char* resource_id, char* out, uint32_t size) {
  return guarded("snes_mod_runtime_resource_path_c", 0, [&] {
    // Cleared before the checks, so a caller with a usable buffer gets an empty string on the
    // failure returns below.
    if (out && size) out[0] = '\0';
    ModRuntimeState& s = mod_runtime_state();
    if (!package_id || !feature_id || !resource_id || !out || size == 0 || !s.initialized) return 0;
    const ModPackageVersion* v = active_version(s, package_id);
    if (!v) return 0;
    const ModFeature* f = find_feature(*v, feature_id);
    const ModResource* r = f ? find_resource(*v, feature_id, resource_id) : nullptr;
    if (!r) return 0;
    const std::string path = resource_path(s, *v, *f, *r);
    // Needs room for the terminator: a size of 16 takes at most 15 characters. A longer path fails
    // instead of being cut short. Whether the file exists is not checked here.
    if (path.empty() || path.size() >= size) return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
  });
}
