#include "host/loop/mods_notice.h"

#include <dirent.h>

#include <cstdio>

#include "host/base/terminal.h"
#include "mods/contract/mod_provider.h"

extern "C" void mods_unavailable_text(const char* error, const char* expected_sha256, const char* digest_hint,
                                      char* out, size_t size) {
  if (!out || size == 0) return;
  if (expected_sha256 && expected_sha256[0]) {
    std::snprintf(out, size, "%s", error && error[0] ? error : "the mod runtime did not start");
    return;
  }
  // Mods name the image they change by its SHA-256; a build without the
  // digest cannot tell whether the loaded image is that one. A program with
  // no way to build one in (host-test runs any image) says just that.
  if (digest_hint && digest_hint[0])
    std::snprintf(out, size, "this build was made without the game image's SHA-256 digest, which mods need. %s",
                  digest_hint);
  else
    std::snprintf(out, size,
                  "this program runs any image and names no game image digest, which mods need to tell the image "
                  "they change.");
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

extern "C" void mods_set_aside_report(const RecompLauncherCModProvider* p) {
  if (!p || !p->load_error_count || !p->load_error_get) return;
  const int32_t n = p->load_error_count(p->context);
  for (int32_t i = 0; i < n; i++) {
    RecompLauncherCModLoadError e{};
    if (!p->load_error_get(p->context, i, reinterpret_cast<RecompLauncherCModIssue*>(&e))) continue;
    std::printf("mods: package set aside: %s: %s\n", e.package, e.message);
    terminal_echo_line("mods: package set aside: %s: %s", e.package, e.message);
  }
  const int32_t notices = p->notice_count && p->notice_get ? p->notice_count(p->context) : 0;
  for (int32_t i = 0; i < notices; i++) {
    RecompLauncherCModIssue e{};
    if (!p->notice_get(p->context, i, &e)) continue;
    std::printf("mods: %s\n", e.message);
    terminal_echo_line("mods: %s", e.message);
  }
  std::fflush(stdout);
}
