/*
 * Unpacks a list of ZIP entries from an archive in memory into files below a target directory.
 * zip_extract_all checks each name again, creates folder entries itself and hands the others to
 * extract_file, which finds the payload through the local header, inflates it if needed, checks
 * its CRC-32 and then writes it. The first failure ends the run with its text passed back through
 * fail, and files written earlier stay on disk.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>


#include "modcore/archive/inflate.h"
#include "modcore/archive/private_dir.h"
#include "modcore/archive/zip_archive.h"
#include "runtime/checksum/checksum.h"

namespace modcore {

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Creates or truncates `path` (never through a link) and writes `data`.
bool write_file(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write_all(fd, data, size);
  // The close comes first in the expression so that the descriptor is released even after a failed
  // write; an error reported by close also fails the file.
  return ::close(fd) == 0 && ok;
}

bool extract_file(const std::vector<uint8_t>& a, const ZipEntry& e, const std::filesystem::path& dest,
                  std::string* error) {
  const uint64_t size = a.size();
  const uint64_t local = e.local_header_offset;
  // The order matters: size - local is unsigned and would wrap if local were past the end. 30 is
  // the fixed part of a local header.
  if (local > size || size - local < 30 || read_u32_le(a.data() + local) != kLocalSignature)
    return fail(error, "ZIP local entry is invalid");
  const uint64_t name_len = a[local + 26] | a[local + 27] << 8, extra_len = a[local + 28] | a[local + 29] << 8;
  // The lengths come from the local header because its extra field may differ from the central
  // one. A header at 100 with a 5-byte name and 28 extra bytes puts the payload at 163.
  const uint64_t start = local + 30 + name_len + extra_len;
  if (start + e.compressed_size > size) return fail(error, "ZIP entry payload is invalid");

  const uint8_t* contents = a.data() + start;
  std::vector<uint8_t> inflated;
  if (e.method == 0) {
    // A stored payload is used in place. Equal sizes mean that the bounds check on the compressed
    // size also covers the bytes read below through the uncompressed size.
    if (e.compressed_size != e.uncompressed_size) return fail(error, "stored ZIP entry has inconsistent size");
  } else {
    if (!inflate_raw(contents, e.compressed_size, e.uncompressed_size, inflated))
      return fail(error, "cannot inflate ZIP entry: " + e.name);
    contents = inflated.data();
  }
  // The checksum is compared before the file is opened, so contents that fail it never reach the
  // disk.
  if (crc32_buffer(contents, e.uncompressed_size) != e.crc32) return fail(error, "ZIP entry checksum failed: " + e.name);

  std::error_code ec;
  // An archive need not list its folders, so each file creates its own parents.
  std::filesystem::create_directories(dest.parent_path(), ec);
  if (ec) return fail(error, "cannot create the folder of archive entry " + e.name + ": " + ec.message());
  if (!write_file(dest, contents, e.uncompressed_size))
    return fail(error, "cannot extract archive entry " + e.name + ": " + std::strerror(errno));
  return true;
}

}  // namespace

bool zip_extract_all(const std::vector<uint8_t>& archive, const std::vector<ZipEntry>& entries,
                     const std::filesystem::path& target, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(target, ec);
  if (ec) return fail(error, "cannot create staging directory: " + ec.message());
  for (const ZipEntry& e : entries) {
    // The list normally comes from the reader, which has checked the names;
    // one made elsewhere must not lead outside the target either.
    const std::string_view bare = std::string_view(e.name).substr(0, e.name.size() - (e.is_directory ? 1 : 0));
    // The trailing '/' of a folder is left out of the check. An empty name marked as a folder
    // wraps the length, substr clamps it, and the check refuses the empty text.
    if (!is_safe_relative_path(bare)) return fail(error, "unsafe ZIP path: " + e.name);
    const std::filesystem::path dest = target / e.name;
    if (e.is_directory) {
      std::filesystem::create_directories(dest, ec);
      if (ec) return fail(error, "cannot create archive folder " + e.name + ": " + ec.message());
      continue;
    }
    if (!extract_file(archive, e, dest, error)) return false;
  }
  return true;
}

bool zip_extract_archive(const std::vector<uint8_t>& archive, const std::vector<ZipEntry>& entries,
                         const std::filesystem::path& target, std::string* error) {
  return zip_extract_all(archive, entries, target, error);
}

}  // namespace modcore
