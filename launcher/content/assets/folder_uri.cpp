/*
 * Checks a folder name on disk and encodes its absolute form as a URI. Both outputs are cleared
 * first, so on return only one of them holds text.
 */
#include "launcher/content/assets/folder_uri.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string file_uri_from_path(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string normal = fs::path(path).lexically_normal().string();
  std::string uri = "file://";
  // Unsigned, so that bytes above 127 give a kHex index of 0 to 15; a space (0x20) becomes "%20".
  for (const unsigned char c : normal) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += (char)c;
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

bool check_selected_folder(const char* folder, std::string& uri, std::string& error) {
  uri.clear();
  error.clear();
  try {
    if (!folder || !folder[0]) {
      error = "No folder selected.";
      return false;
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(folder), ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    const fs::file_status status = fs::status(absolute, ec);
    if (!ec && fs::is_directory(status)) {
      uri = file_uri_from_path(absolute.string());
      return true;
    }
    // An existing regular file leaves ec clear and gets the fixed text.
    error = ec ? ec.message() : "The selected folder does not exist.";
    return false;
  } catch (const std::exception& e) {
    // Building the URI can throw too, so a failure must not leave one behind.
    uri.clear();
    error = std::string("Invalid folder path: ") + e.what();
    return false;
  }
}
