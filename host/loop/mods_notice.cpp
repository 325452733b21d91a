#include "host/loop/mods_notice.h"

#include <dirent.h>

#include <cstdio>

#include "host/base/terminal.h"

extern "C" void mods_unavailable_text(const char* error, const char* expected_sha256, const char* digest_hint,
                                      char* out, size_t size) {
  if (!out || size == 0) return;
  if (expected_sha256 && expected_sha256[0]) {
    std::snprintf(out, size, "%s", error && error[0] ? error : "the mod runtime did not start");
    return;
  }
  // Mods name the image they change by its SHA-256; a build without the
  // digest cannot tell whether the loaded image is that one.
  std::snprintf(out, size, "this build was made without the game image's SHA-256 digest, which mods need. %s",
                digest_hint && digest_hint[0] ? digest_hint : "Build it again with the digest of your image.");
}

extern "C" bool mods_packages_installed(const char* root) {
  char dir[1100];
  if (!root || std::snprintf(dir, sizeof dir, "%s/packages", root) >= (int)sizeof dir) return false;
  DIR* d = opendir(dir);
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') {
      any = true;
      break;
    }
  closedir(d);
  return any;
}

extern "C" void mods_unavailable_report(const char* reason, const char* root) {
  std::printf("mods: unavailable: %s\n", reason ? reason : "");
  std::fflush(stdout);
  if (mods_packages_installed(root)) terminal_echo_line("mods: unavailable: %s", reason ? reason : "");
}
