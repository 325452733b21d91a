// The packer of installed package versions and the package digest.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "modcore/archive/digest.h"
#include "mods/archives.h"
#include "mods/mod_runtime.h"
#include "mods/resources.h"
#include "runtime/checksum/checksum.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMaxArchive = 268435456;  // 256 MiB of headers, names and data
constexpr size_t kMaxName = 512;

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

void append_u16_le(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back((uint8_t)value);
  out.push_back((uint8_t)(value >> 8));
}

void append_u32_le(std::vector<uint8_t>& out, uint32_t value) {
  append_u16_le(out, value & 0xFFFF);
  append_u16_le(out, value >> 16);
}

bool safe_name(const std::string& name) {
  if (name.empty() || name.size() > kMaxName || name[0] == '/' || name[0] == '\\') return false;
  const unsigned char c = (unsigned char)name[0];
  if (name.size() >= 2 && name[1] == ':' && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return false;
  for (const fs::path& part : fs::path(name).lexically_normal()) {
    const std::string& s = part.native();
    if (s.empty() || s == "." || s == "..") return false;
  }
  return true;
}

struct Packed {
  std::string name;
  uint32_t crc = 0, size = 0, offset = 0;
};

}  // namespace

bool pack_package_directory(const fs::path& dir, std::vector<uint8_t>& out, std::string* error) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A root that cannot be opened has no files; an error further down is a
  // failed walk.
  fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
  if (!ec) {
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code sec;
      if (it->is_regular_file(sec)) files.push_back(it->path());  // links to files followed
      if (files.size() > kMaxPackedFiles) break;
    }
    if (ec) return fail(error, "cannot walk the package: " + ec.message());
  }
  if (files.empty()) return fail(error, "package directory is empty");
  if (files.size() > kMaxPackedFiles) return fail(error, "package has too many files");
  std::sort(files.begin(), files.end());  // component by component

  const fs::path base = fs::canonical(dir, ec);
  if (ec) return fail(error, "cannot relativize " + path_to_string(files.front()));
  std::vector<Packed> entries;
  entries.reserve(files.size());
  std::vector<uint8_t> bytes;
  for (const fs::path& file : files) {
    const fs::path real = fs::canonical(file, ec);
    const std::string name = ec ? std::string() : real.lexically_relative(base).generic_string();
    if (name.empty()) return fail(error, "cannot relativize " + path_to_string(file));
    if (!safe_name(name)) return fail(error, "unsafe path in package: " + name);
    if (!read_file_bytes(file, bytes, error)) return false;
    if (out.size() + bytes.size() > kMaxArchive) return fail(error, "package exceeds the archive size limit");
    Packed e{name, crc32_buffer(bytes.data(), bytes.size()), (uint32_t)bytes.size(), (uint32_t)out.size()};
    append_u32_le(out, 0x04034B50);
    append_u16_le(out, 20);
    append_u16_le(out, 0);  // flags
    append_u16_le(out, 0);  // stored
    append_u16_le(out, 0);  // time
    append_u16_le(out, 0);  // date
    append_u32_le(out, e.crc);
    append_u32_le(out, e.size);
    append_u32_le(out, e.size);
    append_u16_le(out, (uint32_t)name.size());
    append_u16_le(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
    entries.push_back(std::move(e));
  }
  const uint32_t directory_start = (uint32_t)out.size();
  for (const Packed& e : entries) {
    append_u32_le(out, 0x02014B50);
    append_u16_le(out, 20);  // made by
    append_u16_le(out, 20);  // needed
    append_u16_le(out, 0);
    append_u16_le(out, 0);
    append_u16_le(out, 0);
    append_u16_le(out, 0);
    append_u32_le(out, e.crc);
    append_u32_le(out, e.size);
    append_u32_le(out, e.size);
    append_u16_le(out, (uint32_t)e.name.size());
    append_u16_le(out, 0);  // extra
    append_u16_le(out, 0);  // comment
    append_u16_le(out, 0);  // disk
    append_u16_le(out, 0);  // internal attributes
    append_u32_le(out, 0);  // external attributes
    append_u32_le(out, e.offset);
    out.insert(out.end(), e.name.begin(), e.name.end());
  }
  const uint32_t directory_size = (uint32_t)out.size() - directory_start;
  append_u32_le(out, 0x06054B50);
  append_u16_le(out, 0);
  append_u16_le(out, 0);
  append_u16_le(out, (uint32_t)entries.size());
  append_u16_le(out, (uint32_t)entries.size());
  append_u32_le(out, directory_size);
  append_u32_le(out, directory_start);
  append_u16_le(out, 0);
  return true;
}

bool package_digest(ModRuntimeState& s, const std::string& package_id, const std::string& version, std::string& out) {
  const std::string key = package_id + "@" + version;
  const auto kept = s.digest_cache.find(key);
  if (kept != s.digest_cache.end()) {
    out = kept->second;
    return !out.empty();
  }
  std::string& slot = s.digest_cache[key];  // a failure stays recorded as empty
  const auto pkg = s.packages.find(package_id);
  if (pkg == s.packages.end()) return false;
  const auto v = pkg->second.find(version);
  if (v == pkg->second.end() || v->second.root.empty()) return false;
  std::vector<uint8_t> archive;
  if (!pack_package_directory(v->second.root, archive, nullptr)) return false;
  slot = modcore::sha256_hex(archive.data(), archive.size());
  out = slot;
  return true;
}

}  // namespace mods

using namespace mods;

namespace {

void put_text(char* out, uint32_t capacity, const std::string& text) {
  if (out && capacity) std::snprintf(out, capacity, "%s", text.c_str());
}

}  // namespace

extern "C" int32_t snes_mod_runtime_export_package_c(const char* package_id, const char* version, uint8_t** data,
                                                     uint32_t* size, char* digest, uint32_t digest_capacity,
                                                     char* error, uint32_t error_capacity) {
  return guarded("snes_mod_runtime_export_package_c", 0, [&] {
    if (data) *data = nullptr;
    if (size) *size = 0;
    put_text(digest, digest_capacity, "");
    put_text(error, error_capacity, "");
    auto refuse = [&](const std::string& text) {
      put_text(error, error_capacity, text);
      return 0;
    };
    if (!package_id || !version || !data || !size) return refuse("bad arguments");
    ModRuntimeState& s = mod_runtime_state();
    if (!s.initialized) return refuse("mod runtime is not initialized");
    const auto pkg = s.packages.find(package_id);
    if (pkg == s.packages.end()) return refuse(std::string("not installed: ") + package_id);
    const auto v = pkg->second.find(version);
    if (v == pkg->second.end())
      return refuse(std::string(package_id) + " is not installed at version " + version);
    std::vector<uint8_t> archive;
    std::string text;
    if (!pack_package_directory(v->second.root, archive, &text))
      return refuse(text.empty() ? "could not pack the package" : text);
    const std::string hex = modcore::sha256_hex(archive.data(), archive.size());
    if (digest && digest_capacity) {
      if (digest_capacity < 65) return refuse("digest buffer too small");
      std::memcpy(digest, hex.c_str(), 65);
    }
    uint8_t* copy = (uint8_t*)std::malloc(archive.size() ? archive.size() : 1);
    if (!copy) return refuse("out of memory packing the package");
    std::memcpy(copy, archive.data(), archive.size());
    *data = copy;
    *size = (uint32_t)archive.size();
    return 1;
  });
}

extern "C" int32_t snes_mod_runtime_package_digest_c(const char* package_id, const char* version, char* out,
                                                     uint32_t capacity) {
  return guarded("snes_mod_runtime_package_digest_c", 0, [&] {
    ModRuntimeState& s = mod_runtime_state();
    if (!package_id || !s.initialized) return 0;
    std::string chosen = version ? version : "";
    if (chosen.empty()) {
      const ModPackageVersion* active = active_version(s, package_id);
      if (!active) return 0;
      chosen = active->version;
    }
    std::string hex;
    if (!package_digest(s, package_id, chosen, hex)) return 0;
    if (out && capacity) {
      if (capacity < 65) return 0;
      std::memcpy(out, hex.c_str(), 65);
    }
    return 1;
  });
}
