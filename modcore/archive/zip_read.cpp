/*
 * Reads a ZIP archive's central directory into a list of entries and refuses anything the
 * extractor should not meet. The reader searches backwards for the end record, takes the entry
 * count and directory position from it or from the ZIP64 record, then walks the entries one after
 * another. Each is checked for encryption, method, path, link type, duplicates and sizes before it
 * joins the list. A last pass over the whole list finds files that are also used as folders. The
 * path check is shared with the extractor.
 */
#include <algorithm>
#include <optional>
#include <set>

#include "modcore/archive/zip_archive.h"
#include "runtime/checksum/checksum.h"

namespace modcore {

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
constexpr uint16_t kZip64CountMarker = 0xFFFF;
constexpr size_t kEndSize = 22;
constexpr size_t kMaxComment = 65535;
constexpr uint64_t kMaxEntries = 4096;
constexpr uint64_t kMaxExpanded = 268435456;  // 256 MiB

// None of these readers checks its range; the caller must have shown that the bytes are there.
uint16_t u16_at(const std::vector<uint8_t>& a, size_t at) { return (uint16_t)(a[at] | a[at + 1] << 8); }
uint32_t u32_at(const std::vector<uint8_t>& a, size_t at) { return read_u32_le(a.data() + at); }

uint64_t u64_at(const std::vector<uint8_t>& a, size_t at) {
  return (uint64_t)u32_at(a, at) | (uint64_t)u32_at(a, at + 4) << 32;
}

// The locator has a fixed size and sits directly before the end record, so one position is tested.
// The length comparison keeps the subtraction from wrapping.
bool zip64_locator_before(const std::vector<uint8_t>& a, size_t end) {
  return end >= kZip64LocatorSize && u32_at(a, end - kZip64LocatorSize) == kZip64LocatorSignature;
}

// The ZIP64 end record's entry count, central directory size and offset,
// from the record the locator right before the end record points at; none
// when either is missing or out of place.
struct Zip64End {
  uint64_t count = 0, dir_size = 0, dir_offset = 0;
};

std::optional<Zip64End> zip64_end(const std::vector<uint8_t>& a, size_t end) {
  if (!zip64_locator_before(a, end)) return std::nullopt;
  const size_t locator = end - kZip64LocatorSize;
  const uint64_t record = u64_at(a, locator + 8);
  // The record must fit whole before the locator: with the locator at 1000 it may start at 944 at
  // the latest. Testing record > locator first keeps the difference from wrapping, and both tests
  // must precede the read of the signature.
  if (record > locator || locator - record < kZip64EndSize || u32_at(a, (size_t)record) != kZip64EndSignature)
    return std::nullopt;
  return Zip64End{u64_at(a, (size_t)record + 32), u64_at(a, (size_t)record + 40), u64_at(a, (size_t)record + 48)};
}

// An entry's sizes and local header offset that its record holds as
// 0xFFFFFFFF, from its ZIP64 extra field (id 1: the values in that order,
// only those marked); false when a marked value is missing.
bool read_zip64_extra(const std::vector<uint8_t>& a, uint64_t extra, uint64_t extra_len, uint64_t* values[3]) {
  // The extra area is a run of fields, each a 2-byte id, a 2-byte length and that many bytes. A
  // field that overruns the area ends the walk, and the check after the loop then decides.
  for (uint64_t at = extra; at + 4 <= extra + extra_len;) {
    const uint16_t id = u16_at(a, (size_t)at), len = u16_at(a, (size_t)at + 2);
    if (at + 4 + len > extra + extra_len) break;
    if (id == 1) {
      uint64_t field = at + 4;
      for (int i = 0; i < 3; i++) {
        // Unmarked values take no room in the field. If the uncompressed size is plain and the
        // other two are marked, the first 8 bytes are the compressed size and the next 8 the
        // offset.
        if (*values[i] != 0xFFFFFFFFu) continue;
        if (field + 8 > at + 4 + len) return false;
        *values[i] = u64_at(a, (size_t)field);
        field += 8;
      }
      return true;
    }
    at += 4 + len;
  }
  // Having no ZIP64 field is fine as long as no value was marked as being held there.
  for (int i = 0; i < 3; i++)
    if (*values[i] == 0xFFFFFFFFu) return false;
  return true;
}

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// ASCII letters alone are folded, whatever the locale; bytes of UTF-8 sequences pass unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// Paths compare without case: "Data" and "data" would be one folder on a
// folded file system.
std::string folded_path(std::string path) {
  for (char& c : path) c = lower(c);
  return path;
}

bool is_device_name(std::string_view component) {
  // Windows reserves a device name with any extension too, so the text before the first dot
  // decides: "nul.txt" and "COM1.tar.gz" are refused, while "com10" passes because its stem has
  // five characters.
  std::string stem(component.substr(0, component.find('.')));
  for (char& c : stem) c = lower(c);
  if (stem == "con" || stem == "prn" || stem == "aux" || stem == "nul") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool is_safe_relative_path(std::string_view name) {
  if (name.empty() || name.size() > 512) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) &&
      name[1] == ':')
    return false;
  for (char c : name) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative where char
    // is signed.
    if ((unsigned char)c < 0x20) return false;
    if (std::string_view("\"*:<>?\\|").find(c) != std::string_view::npos) return false;
  }
  // One final '/' is dropped. "a//b" passes, but "a//" becomes "a/", whose last component is
  // empty, and is refused.
  if (name.back() == '/') name.remove_suffix(1);
  // Runs of '/' count as one separator, but the last component must exist.
  size_t start = 0;
  while (true) {
    const size_t slash = name.find('/', start);
    const bool last = slash == std::string_view::npos;
    const std::string_view c = name.substr(start, last ? std::string_view::npos : slash - start);
    if (c.empty()) {
      if (last) return false;
    } else if (c == "." || c == ".." || c.back() == '.' || c.back() == ' ' || is_device_name(c)) {
      return false;
    }
    if (last) return true;
    start = slash + 1;
  }
}

bool zip_read_central_directory(const std::vector<uint8_t>& a, std::vector<ZipEntry>& entries, std::string* error) {
  const size_t size = a.size();
  if (size < kEndSize) return fail(error, "not a ZIP archive");
  // The end record is 22 bytes plus a comment of at most 65535, so the search need not go back
  // further than 65557 bytes. In a 100000-byte archive it runs from 99978 down to 34443.
  const size_t lowest = size > kEndSize + kMaxComment ? size - kEndSize - kMaxComment : 0;
  size_t end = SIZE_MAX;
  for (size_t at = size - kEndSize;; at--) {
    if (u32_at(a, at) == kEndSignature) {
      end = at;
      break;
    }
    // The stop is tested after the position has been examined and before the decrement, because an
    // unsigned position of 0 would wrap instead of going negative.
    if (at == lowest) break;
  }
  if (end == SIZE_MAX) return fail(error, "ZIP end record is missing");
  uint64_t count = u16_at(a, end + 10);
  uint64_t dir_size = u32_at(a, end + 12), dir_offset = u32_at(a, end + 16);
  // With a ZIP64 locator a field holding its marker stands for the ZIP64
  // end record's value, whatever its size; without one it is the value.
  if (zip64_locator_before(a, end)) {
    const std::optional<Zip64End> zip64 = zip64_end(a, end);
    if (!zip64) {
      // Without a usable ZIP64 record a count of 65535 is already over the limit, so the message
      // speaks of the entry count.
      if (count == kZip64CountMarker)
        return fail(error, "ZIP archive has more than 65535 entries (at most " + std::to_string(kMaxEntries) + ")");
      return fail(error, "ZIP64 end record is invalid");
    }
    if (count == kZip64CountMarker) count = zip64->count;
    if (dir_size == 0xFFFFFFFFu) dir_size = zip64->dir_size;
    if (dir_offset == 0xFFFFFFFFu) dir_offset = zip64->dir_offset;
  }
  if (count > kMaxEntries)
    return fail(error, "ZIP archive has " + std::to_string(count) + " entries (at most " + std::to_string(kMaxEntries) + ")");
  // Each value is compared alone first. ZIP64 values use all 64 bits, and their sum could wrap to
  // a small number and pass the next check.
  if (dir_offset > size || dir_size > size) return fail(error, "ZIP central directory is invalid");
  if (dir_offset + dir_size > size) return fail(error, "ZIP central directory is invalid");

  std::set<std::string> seen;
  uint64_t expanded = 0;
  uint64_t pos = dir_offset;
  for (uint64_t i = 0; i < count; i++) {
    // pos never exceeds size, since dir_offset and each record_end were checked against it, so the
    // subtraction cannot wrap. 46 is the fixed part of a central record.
    if (size - pos < 46 || u32_at(a, pos) != kCentralSignature) return fail(error, "ZIP entry record is invalid");
    const uint16_t flags = u16_at(a, pos + 8), method = u16_at(a, pos + 10);
    // Bit 0 of the flags marks an encrypted entry.
    if (flags & 1) return fail(error, "encrypted ZIP entries are not supported");
    if (method != 0 && method != 8) return fail(error, "ZIP compression method is not supported");
    const uint64_t name_len = u16_at(a, pos + 28), extra_len = u16_at(a, pos + 30), comment_len = u16_at(a, pos + 32);
    const uint64_t record_end = pos + 46 + name_len + extra_len + comment_len;
    if (record_end > size) return fail(error, "ZIP entry name is truncated");

    ZipEntry e;
    e.name.assign((const char*)a.data() + pos + 46, name_len);
    for (char& c : e.name)
      if (c == '\\') c = '/';
    e.is_directory = !e.name.empty() && e.name.back() == '/';
    const std::string bare = e.is_directory ? e.name.substr(0, e.name.size() - 1) : e.name;
    const uint32_t attributes = u32_at(a, pos + 38);
    // The upper 16 bits of the attributes can hold a Unix mode, whose top four bits are 0xA for a
    // symbolic link: 0xA1FF0000 shifted by 28 gives 0xA. 0x400 is the Windows reparse point
    // attribute.
    const bool link = (attributes >> 28) == 0xA || (attributes & 0x400);
    if (!is_safe_relative_path(bare) || link) return fail(error, "unsafe ZIP path: " + e.name);
    const std::string folded = folded_path(bare);
    // The name is compared without its trailing '/', so a folder "Data/" and a file "data" collide
    // as well.
    if (!seen.insert(folded).second) return fail(error, "duplicate ZIP path: " + bare);
    e.method = method;
    e.crc32 = u32_at(a, pos + 16);
    uint64_t compressed = u32_at(a, pos + 20), uncompressed = u32_at(a, pos + 24), local = u32_at(a, pos + 42);
    // This is the order of the ZIP64 field, uncompressed size first; the record itself holds the
    // compressed size first.
    uint64_t* marked[3] = {&uncompressed, &compressed, &local};
    if (!read_zip64_extra(a, pos + 46 + name_len, extra_len, marked))
      return fail(error, "ZIP64 extra field is invalid: " + e.name);
    expanded += uncompressed;
    // Beyond 32 bits a size or offset lies past any archive read whole.
    if (compressed > size || local > size) return fail(error, "ZIP entry record is invalid");
    e.compressed_size = (uint32_t)compressed;
    e.uncompressed_size = (uint32_t)std::min<uint64_t>(uncompressed, UINT32_MAX);
    e.local_header_offset = (uint32_t)local;
    if (expanded > kMaxExpanded)
      return fail(error, "expanded archive exceeds the size limit of " + std::to_string(kMaxExpanded) +
                             " bytes (256 MiB) at entry " + e.name);
    entries.push_back(std::move(e));
    pos = record_end;
  }
  // A file cannot also be a folder of another entry.
  std::set<std::string> files;
  // This needs the finished list, because a file may come after the entries that use its name as a
  // folder.
  for (const ZipEntry& e : entries)
    if (!e.is_directory) files.insert(folded_path(e.name));
  for (const ZipEntry& e : entries) {
    // Folding replaces letters one for one, so a slash position found here is also valid in
    // e.name.
    const std::string path = folded_path(e.name);
    // Every parent is looked up: "a/b/c.txt" tests "a" and "a/b". The size test skips the final
    // '/' of a folder entry, which would otherwise name the entry itself.
    for (size_t slash = path.find('/'); slash != std::string::npos && slash + 1 < path.size();
         slash = path.find('/', slash + 1))
      if (files.count(path.substr(0, slash)))
        return fail(error, "ZIP entry " + e.name + " lies inside " + e.name.substr(0, slash) + ", which is a file");
  }
  return true;
}

bool zip_read_entries(const std::vector<uint8_t>& archive, std::vector<ZipEntry>& entries, std::string* error) {
  return zip_read_central_directory(archive, entries, error);
}

}  // namespace modcore
