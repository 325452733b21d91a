// A folder's file: URI until the folder helpers come: the path's lexical
// normal form with every byte outside the unreserved set and "/" written
// as %XX (upper-case digits).
#include <cstdio>
#include <filesystem>
#include <string>

std::string file_uri_from_path(const std::string& path) {
  const std::string normal = std::filesystem::path(path).lexically_normal().generic_string();
  std::string uri = "file://";
  for (unsigned char c : normal) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      uri += (char)c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    }
  }
  return uri;
}
