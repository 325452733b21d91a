// Installing the toolchain from a picked zip or the pinned download, and
// the check for a newer release.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "modcore/archive/digest.h"
#include "modcore/rebuild/toolchain.h"
#include "modcore/toolchain_settings.h"

namespace modcore {

namespace {

const char kNotConfigured[] =
    "Toolchain download is not configured in this build; pick a cmake-clang-v1 zip or set MORVANE_TOOLCHAIN_DIR.";
const char kVerifyFailed[] = "Toolchain download failed verification (SHA-256 mismatch); nothing was installed.";

// Held as strings so that the setter can replace them while the program runs.
std::string g_asset_url = TOOLCHAIN_ASSET_URL;
std::string g_asset_sha256 = TOOLCHAIN_ASSET_SHA256;
std::string g_metadata_url = TOOLCHAIN_METADATA_URL;

void report(RebuildProgressFn progress, void* user, const char* text, float fraction) {
  if (progress) progress(user, text, fraction);
}

// Hex digits compare without regard to case. The length check comes first because the loop indexes
// both strings by the length of one.
bool same_digest(const std::string& hex, const std::string& pin) {
  if (hex.size() != pin.size()) return false;
  for (size_t i = 0; i < hex.size(); i++)
    if (std::tolower((unsigned char)hex[i]) != std::tolower((unsigned char)pin[i])) return false;
  return true;
}

// Reads at most capacity - 1 bytes, terminated.
bool read_text(const char* path, char* buffer, size_t capacity) {
  FILE* f = std::fopen(path, "rbe");
  if (!f) return false;
  // Capacity must be at least 1, for the terminator. A longer file is cut without an error.
  const size_t n = std::fread(buffer, 1, capacity - 1, f);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  buffer[n] = 0;
  return ok;
}

// Moves p past the digits and returns their value, 0 when there are none: "18rc" gives 18 and
// leaves p at 'r'. Once the value exceeds 10^12 further digits are consumed but not added, so it
// cannot overflow.
unsigned long long leading_number(const char*& p) {
  unsigned long long value = 0;
  for (; *p >= '0' && *p <= '9'; p++) value = value > 1000000000000ULL ? value : value * 10 + (unsigned)(*p - '0');
  return value;
}

// Drops what follows the digits, such as "-rc1", and the dot, so p stands at the next component or
// at the terminator.
void skip_component(const char*& p) {
  while (*p && *p != '.') p++;
  if (*p == '.') p++;
}

bool download_pinned(int mode, const char* cache, char* error, size_t capacity, RebuildProgressFn progress,
                     void* user) {
  // An address without a digest is refused too, since the download could not be checked against
  // anything.
  if (g_asset_url.empty() || g_asset_sha256.empty()) {
    set_message(error, capacity, kNotConfigured);
    return false;
  }
  char zip[kToolchainPathMax], dir[kToolchainPathMax];
  if (!path_join(zip, sizeof zip, cache, "dl/cmake-clang-v1-linux-x64.zip")) return false;
  report(progress, user,
         mode == 2 ? "Downloading toolchain update…"
                   : "Downloading portable cmake/clang (this is large; one time per machine)…",
         0.05f);
  if (!path_dirname(dir, sizeof dir, zip)) {
    set_message(error, capacity, "Bad download destination.");
    return false;
  }
  // curl does not create the directory of its output file by itself.
  make_dirs(dir);
  // Removes what an earlier attempt left, so the file tested and hashed below can only come from
  // this run.
  std::remove(zip);
  // The protocol limits hold for the first request and for redirects, which -L follows. Without -f
  // a server's error page would be saved as the zip and curl would still exit with 0.
  const char* curl[] = {"curl",    "--proto", "=https", "--proto-redir", "=https", "-f",  "-sS",
                        "-L",      "--retry", "3",      "--retry-delay", "2",      "-o",  zip,
                        "--url",   g_asset_url.c_str(), nullptr};
  int code = 1;
  // A curl that could not be started is treated like one that exited with 1.
  if (!run_command(curl, &code)) code = 1;
  if (code != 0) {
    if (error && capacity > 0)
      std::snprintf(error, capacity,
                    "Toolchain download failed (curl exit %lu). Check your network, or pick a cmake-clang-v1 zip "
                    "you downloaded.",
                    (unsigned long)code);
    return false;
  }
  if (!path_is_file(zip)) return false;
  // Nothing of the download is unpacked, let alone run, before it is known
  // to be the pinned asset.
  std::string hex;
  if (!file_sha256_hex(zip, hex, nullptr) || !same_digest(hex, g_asset_sha256)) {
    std::remove(zip);
    set_message(error, capacity, kVerifyFailed);
    return false;
  }
  report(progress, user, "Unpacking toolchain…", 0.7f);
  char latest[kToolchainPathMax];
  // "latest" is one of the names find_toolchain_pack tries before it lists the cache directory. If
  // the install fails, the zip stays until the next attempt removes it.
  if (!path_join(latest, sizeof latest, cache, "latest") || !install_toolchain_zip(zip, latest, error, capacity))
    return false;
  std::remove(zip);
  return true;
}

}  // namespace

ToolchainDownloadSettings toolchain_download_settings() {
  // The pointers lead into the strings above and hold only until the next call of the setter.
  return {g_asset_url.c_str(), g_asset_sha256.c_str(), g_metadata_url.c_str()};
}

void set_toolchain_download_settings(const char* asset_url, const char* asset_sha256, const char* metadata_url) {
  g_asset_url = asset_url ? asset_url : "";
  g_asset_sha256 = asset_sha256 ? asset_sha256 : "";
  g_metadata_url = metadata_url ? metadata_url : "";
}

// Numbers are compared, not text: from "v1.9" to "1.10" the first components are equal and 9 < 10,
// so the answer is true. "18.1" and "18.1-rc1" count as equal, giving false.
bool toolchain_version_newer(const char* installed, const char* latest) {
  if (!installed || !latest) return false;
  const char* a = installed;
  const char* b = latest;
  if (*a == 'v' || *a == 'V') a++;
  if (*b == 'v' || *b == 'V') b++;
  // Every pass consumes at least one component of each, so this ends.
  for (;;) {
    // When all components so far are equal, the longer version is the newer one: "1.2.0" is newer
    // than "1.2", but not the other way round.
    if (!*a) return *b != 0;
    if (!*b) return false;
    const unsigned long long x = leading_number(a);
    const unsigned long long y = leading_number(b);
    if (x != y) return x < y;
    skip_component(a);
    skip_component(b);
  }
}

bool install_toolchain(int mode, const char* zip_path, char* error, size_t capacity, RebuildProgressFn progress,
                       void* progress_user) {
  // An unknown mode falls back to the one that never downloads.
  if (mode != 1 && mode != 2) mode = 0;
  char search[256] = "";
  // Mode 2 skips this search because it must install even when working tools exist. Otherwise the
  // reason for the failure stays in search for the message of mode 0.
  if (mode != 2 && find_build_tools(search, sizeof search)) return true;
  char cache[kToolchainPathMax];
  if (!toolchain_cache_dir(cache, sizeof cache)) {
    set_message(error, capacity, "No writable toolchain cache (set MORVANE_TOOLCHAIN_CACHE).");
    return false;
  }
  // A given zip takes precedence over a download and is installed in mode 0 too. It goes to
  // "offline", so it does not replace a downloaded pack in "latest".
  if (zip_path && zip_path[0]) {
    report(progress, progress_user, "Installing toolchain from zip…", 0.05f);
    char offline[kToolchainPathMax];
    if (!path_join(offline, sizeof offline, cache, "offline") ||
        !install_toolchain_zip(zip_path, offline, error, capacity))
      return false;
  } else if (mode == 0) {
    if (error && capacity > 0)
      std::snprintf(error, capacity,
                    "No portable toolchain found. Enable download, pick a cmake-clang-v1 zip, or set "
                    "MORVANE_TOOLCHAIN_DIR. (%s)",
                    search);
    return false;
  } else if (!download_pinned(mode, cache, error, capacity, progress, progress_user)) {
    return false;
  }
  report(progress, progress_user, "Checking toolchain…", 0.95f);
  char message[256] = "";
  // An unpacked tree is not yet success: the tools are searched again, and the reason is passed on
  // if they are still not found.
  if (!find_build_tools(message, sizeof message)) {
    if (error && capacity > 0) std::snprintf(error, capacity, "Toolchain installed but unusable: %s", message);
    return false;
  }
  report(progress, progress_user, "Toolchain ready", 1.0f);
  return true;
}

bool check_toolchain_update(char* installed, size_t installed_capacity, char* latest, size_t latest_capacity) {
  if (!installed || installed_capacity == 0 || !latest || latest_capacity == 0) return false;
  // Both results start empty, so the caller can tell after false how far the check got.
  installed[0] = 0;
  latest[0] = 0;
  locate_toolchain();
  const RebuildState& s = rebuild_state();
  if (!s.toolchain_dir[0]) return false;
  char path[kToolchainPathMax];
  char text[8192];
  // Only the first 4,095 bytes of the pack's own description are read.
  if (!path_join(path, sizeof path, s.toolchain_dir, "morvane-toolchain.json") || !read_text(path, text, 4096) ||
      !json_string_field(text, "version", installed, installed_capacity))
    return false;
  // Comes after the installed version has been read, so the caller gets that version even when no
  // update query is configured.
  if (g_metadata_url.empty()) return false;
  char cache[kToolchainPathMax], dl[kToolchainPathMax], json[kToolchainPathMax];
  if (!toolchain_cache_dir(cache, sizeof cache) || !path_join(dl, sizeof dl, cache, "dl") ||
      !path_join(json, sizeof json, dl, "latest.json"))
    return false;
  make_dirs(dl);
  // The limits of 5 seconds to connect and 15 in total keep a slow network from holding up the
  // caller for long.
  const char* curl[] = {"curl", "--proto",           "=https", "--proto-redir", "=https",        "-f",
                        "-sS",  "-L",                "--connect-timeout", "5",  "--max-time",    "15",
                        "-o",   json,                "--url",  g_metadata_url.c_str(), nullptr};
  int code = 1;
  if (!run_command(curl, &code) || code != 0) return false;
  // The buffer can be used again because the installed version already has its own. The reply is
  // deleted whether or not it could be read.
  const bool read = read_text(json, text, sizeof text);
  std::remove(json);
  if (!read || !json_string_field(text, "tag_name", latest, latest_capacity)) return false;
  return toolchain_version_newer(installed, latest);
}

}  // namespace modcore
