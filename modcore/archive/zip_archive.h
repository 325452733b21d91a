// ZIP archives of mod packages, held in memory whole: the central directory
// read and checked strictly, and the entries extracted below a directory
// with the project's own inflate and a CRC-32 check of every file. Each
// failure leaves one lower-case text in `error` (when given) and nothing is
// printed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace modcore {

struct ZipEntry {
  std::string name;  // '\' turned into '/'; a directory keeps its trailing '/'
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint32_t crc32 = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint32_t local_header_offset = 0;
  bool is_directory = false;
};

// Appends one entry per central-directory record (the list is not cleared;
// records read before a failure stay in it).
bool zip_read_central_directory(const std::vector<uint8_t>& archive, std::vector<ZipEntry>& entries,
                                std::string* error);
bool zip_read_entries(const std::vector<uint8_t>& archive, std::vector<ZipEntry>& entries, std::string* error);

// Writes every entry below `target` (created with its parents). Stops at
// the first failing entry and leaves what was written for the caller to
// remove. `target` must be a fresh folder: destinations are opened without
// following links.
bool zip_extract_all(const std::vector<uint8_t>& archive, const std::vector<ZipEntry>& entries,
                     const std::filesystem::path& target, std::string* error);
bool zip_extract_archive(const std::vector<uint8_t>& archive, const std::vector<ZipEntry>& entries,
                         const std::filesystem::path& target, std::string* error);

// A name that stays below the folder it is joined to on every common
// system: 1 to 512 bytes, relative, no drive, no reserved characters or
// device names, no "." / ".." components or components ending in '.' or ' '.
bool is_safe_relative_path(std::string_view name);

}  // namespace modcore
