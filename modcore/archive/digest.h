// Small helpers of the mod core: a file's SHA-256 as text, and a value
// quoted for the mod state files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace modcore {

// 64 lower-case hexadecimal digits of the file's SHA-256, read in 64 KiB
// blocks through one buffer; `out` is written only on success.
bool file_sha256_hex(const std::filesystem::path& path, std::string& out, std::string* error);

// Bytes as lower-case hexadecimal, two digits each.
std::string bytes_to_hex(const uint8_t* bytes, size_t count);
// 64 lower-case hexadecimal digits of the bytes' SHA-256.
std::string sha256_hex(const void* bytes, size_t count);

// The text as a double-quoted value with the escapes \t \n \r \" \\ and
// \uXXXX for the other control characters; every other byte as it is.
// Reads back unchanged through the manifest string reader.
std::string toml_quote(std::string_view text);

}  // namespace modcore
