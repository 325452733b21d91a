/*
 * Resolves resource names against the assets folder or the executable's folder, and compares a
 * file with a stored setting through the same resolver. Nothing is cached, so a changed root
 * counts from the next call.
 */
#include "launcher/content/assets/asset_paths.h"

#include <SDL3/SDL.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "launcher/shell/entry_state.h"
#include "launcher/ui/entry_points.h"

namespace fs = std::filesystem;

namespace {

bool absolute(const std::string& p) {
  if (!p.empty() && (p[0] == '/' || p[0] == '\\')) return true;
  // The slash is required: "C:a.png" counts as relative.
  return p.size() >= 3 && std::isalpha((unsigned char)p[0]) && p[1] == ':' && (p[2] == '/' || p[2] == '\\');
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // The error_code overload reports a missing file as an error instead of throwing.
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

}  // namespace

std::string resolve_asset_path(const char* path) {
  const std::string p = path_with_forward_slashes(path);
  if (absolute(p)) return p;
  const std::string& root = launcher_assets_root();
  if (root.empty()) {
    const char* base = SDL_GetBasePath();
    std::string b = path_with_forward_slashes(base ? base : "");
    if (!b.empty() && !p.empty() && b.back() != '/') b += '/';
    return b + p;
  }
  char assets[4096];
  if (launcher_assets_dir(root.c_str(), assets, sizeof assets) == 0) return p;
  const fs::path folder = path_with_forward_slashes(assets);
  if (p.compare(0, 7, "assets/") == 0) return (folder / p.substr(7)).string();
  // With folder "/g/assets", "assets/a.png" gives "/g/assets/a.png" above, while "b.ini" gives
  // "/g/b.ini" here.
  return (folder.parent_path() / p).string();
}

bool path_matches_stored_path(const std::string& candidate, const char* stored) {
  if (!stored || !*stored) return false;
  return same_file(candidate, stored) || same_file(candidate, resolve_asset_path(stored));
}
