// Listing a game's cover pictures. The game name is checked before any
// file system access, so it can only ever name a direct sub-folder.
#include "launcher/content/covers/cover_gallery.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "launcher/ui/helpers_plain.h"

namespace fs = std::filesystem;

namespace {

// Turns an artwork folder and a game name into a sorted list of picture paths. The name is vetted
// first, then that one folder is read without descending, entries are filtered by type, extension
// and size, and the survivors are sorted by a key taken from their file names. No state is kept
// between calls, and a failed scan gives an empty or shorter list instead of an exception.
constexpr size_t kMaxGameName = 64;
constexpr uintmax_t kMaxPictureBytes = 32ull * 1024 * 1024;

// Separators are outside the allowed set and a leading dot is refused, so "..", ".hidden" and
// "a/b" fail while "disc.1" passes.
bool game_name_safe(const char* name) {
  if (!name) return false;
  const size_t length = std::strlen(name);
  if (length < 1 || length > kMaxGameName || name[0] == '.') return false;
  for (const char* p = name; *p; ++p) {
    const char c = *p;
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_'))
      return false;
  }
  return true;
}

bool picture_extension(const fs::path& path) {
  const std::string ext = ascii_lower(path.extension().string());
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tga";
}

bool listed(const fs::directory_entry& entry) {
  std::error_code ec;
  // The link test is separate because is_regular_file follows links and would accept a link to a
  // picture.
  if (entry.is_symlink(ec) || ec) return false;
  if (!entry.is_regular_file(ec) || ec) return false;
  if (!picture_extension(entry.path())) return false;
  const uintmax_t size = entry.file_size(ec);
  return !ec && size <= kMaxPictureBytes;
}

// Directory order is unspecified, so equal keys fall back to comparing paths, which keeps the
// result repeatable.
bool cover_before(const fs::path& a, const fs::path& b) {
  const int ka = cover_order_key(a), kb = cover_order_key(b);
  if (ka != kb) return ka < kb;
  return a.native() < b.native();
}

}  // namespace

int cover_order_key(const fs::path& path) {
  const std::string name = ascii_lower(path.filename().string());
  // The first match wins: "Back_Front.png" gets 0, not 1.
  if (name.find("front") != std::string::npos) return 0;
  if (name.find("back") != std::string::npos) return 1;
  if (name.find("disc") != std::string::npos) return 2;
  return 3;
}

std::vector<fs::path> scan_cover_images(const char* artwork_folder, const char* game_name) {
  if (!artwork_folder || !game_name_safe(game_name)) return {};
  try {
    std::error_code ec;
    const fs::path base = fs::absolute(fs::path(artwork_folder), ec);
    if (ec) return {};
    const fs::path folder = (base / game_name).lexically_normal();
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    std::vector<fs::path> found;
    if (ec) return found;
    // An error while advancing ends the scan; what was found stays.
    while (it != fs::directory_iterator()) {
      if (listed(*it)) found.push_back(it->path());
      it.increment(ec);
      if (ec) break;
    }
    std::sort(found.begin(), found.end(), cover_before);
    return found;
  } catch (...) {
    return {};
  }
}
