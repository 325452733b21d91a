/*
 * Words and prints what the user is told about mods that did not start, were set aside or were
 * left out. The text builders write into the caller's buffer and print nothing; the report
 * functions print to stdout, flush it, and echo to the terminal. The check for installed packages
 * decides whether an unavailable runtime reaches the terminal as well.
 */
#include "host/loop/mods_notice.h"

#include <dirent.h>

#include <cstdio>
#include <string>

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
  // snprintf returns the length it needed, so a path too long for the buffer counts as no packages
  // instead of opening a shortened name.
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
  // The notice callbacks are optional: unless both are set the count is 0 and the loop does not
  // run.
  const int32_t notices = p->notice_count && p->notice_get ? p->notice_count(p->context) : 0;
  for (int32_t i = 0; i < notices; i++) {
    RecompLauncherCModIssue e{};
    if (!p->notice_get(p->context, i, &e)) continue;
    std::printf("mods: %s\n", e.message);
    terminal_echo_line("mods: %s", e.message);
  }
  std::fflush(stdout);
}

extern "C" void mods_left_out_message(const char* lines, char* out, size_t size) {
  if (!out || size == 0) return;
  const std::string all = lines ? lines : "";
  const std::string first = all.substr(0, all.find('\n'));
  size_t more = 0;
  // Counts the line breaks that have text after them, so a final newline adds nothing: "A\nB\nC\n"
  // gives 2.
  for (size_t at = first.size(); at < all.size(); at = all.find('\n', at + 1))
    if (at + 1 < all.size()) more++;
  // The first line in its parts; a line of another form is shown as it is.
  const std::string lead = "enabled feature \"", of = "\" of package \"",
                    tail = "\" is left out of this run (see the launcher's Mods view): ";
  // Each search starts where the last one ended, and a miss passes npos down to c, which then
  // keeps the whole first line. With feature Map, a is 17 and b is 20, and the package name starts
  // at 34, after the 14 characters of the middle part.
  const size_t a = first.rfind(lead, 0) == 0 ? lead.size() : std::string::npos;
  const size_t b = a == std::string::npos ? a : first.find(of, a);
  const size_t c = b == std::string::npos ? b : first.find(tail, b + of.size());
  std::string text = "mods: " + first;
  if (c != std::string::npos)
    text = "mods: \"" + first.substr(a, b - a) + "\" (" + first.substr(b + of.size(), c - b - of.size()) +
           ") left out: " + first.substr(c + tail.size());
  if (more) text += " (and " + std::to_string(more) + " more)";
  std::snprintf(out, size, "%s", text.c_str());
}
