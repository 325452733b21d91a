// The value readers of package manifests and the mod runtime's shared text
// rules (the id rule, digest texts). Pure functions; each reader leaves its
// out-parameters unchanged on failure unless its comment says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mods {

struct ModBootPoke {
  uint32_t address = 0;  // 24-bit bus address
  uint8_t value = 0;
};

std::string trim_whitespace(std::string_view text);
std::string strip_manifest_comment(std::string_view line);
// On failure `out` may hold part of the content.
bool parse_quoted_string(std::string_view text, std::string& out);
// As parse_quoted_string, but `field` changes only on success.
bool read_string_field(std::string_view value, std::string& field);
bool parse_manifest_integer(std::string_view text, int64_t& out);
bool parse_manifest_bool(std::string_view text, bool& out);
// Decimal, 0x hexadecimal, 0b binary or leading-0 octal, bare or in double
// quotes; below 2^32.
bool parse_manifest_u32(std::string_view text, uint32_t& out);
// "address=value" with address <= 0x1FFFF and value <= 255.
bool parse_wram_assignment(std::string_view text, uint32_t& address, uint8_t& value);
// Comma list of at most 8 "address=value" pokes (address <= 0xFFFFFF). `out`
// is cleared first and holds the pokes read so far on failure.
bool parse_boot_pokes(std::string_view text, std::vector<ModBootPoke>& out);
// Comma list of two or more distinct ids. `out` is cleared first.
bool parse_distinct_options(std::string_view text, std::vector<std::string>& out);
// Comma list of "package/feature" references. `out` is cleared first.
bool parse_requires_list(std::string_view text, std::vector<std::string>& out);

// 1 to 96 of a-z 0-9 - . _, not starting or ending with '.'.
bool is_valid_mod_id(std::string_view text);
// 64 digits of 0-9 a-f.
bool is_sha256_hex(std::string_view text);
// Exactly 2n hexadecimal digits of either case into n bytes; the bytes
// before a bad digit are already written.
bool hex_to_bytes(std::string_view text, uint8_t* out, size_t n);
std::string path_to_string(const std::filesystem::path& path);
// Text of a manifest as a refusal quotes it: control and invisible
// characters (a byte-order mark, a zero-width space) as "<U+FEFF>", a byte
// that is no UTF-8 as "<0xFF>", the rest as it is.
std::string shown_manifest_text(std::string_view text);
// Why a line of a manifest or the state file cannot be read as text ("holds
// a NUL byte", "holds a byte that is no UTF-8"), or null.
const char* unread_line_bytes(std::string_view line);

}  // namespace mods
