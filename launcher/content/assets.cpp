/*
 * Turns a resource name into a path to open and tells from a picture's header whether it skips
 * background keying. The two steps are independent: asset_loads_directly opens its argument as
 * given and resolves nothing.
 */
#include "launcher/content/assets.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstring>

#include "launcher/shell/entry_state.h"
#include "launcher/ui/entry_points.h"

std::string resolve_asset_path(const char* path) {
  std::string p = path_with_forward_slashes(path);
  if (p.empty() || p[0] == '/') return p;
  const std::string& root = launcher_assets_root();
  if (root.empty()) {
    const char* base = SDL_GetBasePath();
    std::string b = path_with_forward_slashes(base ? base : "");
    if (!b.empty() && b.back() != '/') b += '/';
    return b + p;
  }
  std::string assets(4096, '\0');
  const size_t n = launcher_assets_dir(root.c_str(), assets.data(), assets.size());
  // Without a usable assets folder the name goes back with only its slashes changed.
  if (n == 0) return p;
  assets.resize(n);
  assets = path_with_forward_slashes(assets.c_str());
  const bool in_assets = assets.size() >= 7 && assets.compare(assets.size() - 7, 7, "/assets") == 0;
  // With "/g/assets", "assets/a.png" becomes "/g/assets/a.png"; a folder with another ending keeps
  // the prefix.
  if (in_assets && p.compare(0, 7, "assets/") == 0) p.erase(0, 7);
  return assets + "/" + p;
}

bool asset_loads_directly(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return false;
  unsigned char head[18] = {};
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 8 && std::memcmp(head, kPng, 8) == 0) return true;
  // Byte 16 counts only when 17 bytes were read.
  return n >= 17 && head[16] == 32;
}

void moderation_load(const char*) {}
