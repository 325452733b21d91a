/* Finding a battery save kept aside for its size (see battery_aside.h). */
#include "runtime/console/savestate/battery_aside.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

/* name is prefix alone or prefix, '.' and digits; the digits' value goes to
 * number (0 for prefix alone). */
static bool aside_name(const char* name, const char* prefix, unsigned long* number) {
  const size_t n = strlen(prefix);
  if (strncmp(name, prefix, n) != 0) return false;
  const char* rest = name + n;
  *number = 0;
  if (!*rest) return true;
  // A dot with nothing after it is no number, so "<prefix>." is refused.
  if (rest[0] != '.' || !rest[1]) return false;
  for (const char* p = rest + 1; *p; ++p) {
    // The limit is tested before the next digit is added, so number cannot pass 1000009 and a long
    // run of digits cannot overflow it.
    if (*p < '0' || *p > '9' || *number > 100000) return false;
    *number = *number * 10 + (unsigned long)(*p - '0');
  }
  return true;
}

bool battery_aside_newest(const char* path, uint32_t size, char* out, size_t out_size) {
  if (!path || !path[0] || !out || out_size == 0) return false;
  // From here on, every false return leaves out as an empty string.
  out[0] = 0;
  const char* slash = strrchr(path, '/');
  // The length includes the slash: "saves/a.srm" with size 8192 gives folder "saves/" and prefix
  // "a.srm.8192-bytes". A bare name gives an empty folder, so "." is searched but the result stays
  // a bare name.
  const size_t folder_length = slash ? (size_t)(slash - path) + 1 : 0;
  char folder[1024];
  if (folder_length >= sizeof folder) return false;
  memcpy(folder, path, folder_length);
  folder[folder_length] = 0;
  char prefix[512];
  const int w = snprintf(prefix, sizeof prefix, "%s.%u-bytes", path + folder_length, (unsigned)size);
  if (w < 0 || (size_t)w >= sizeof prefix) return false;
  DIR* d = opendir(folder_length ? folder : ".");
  if (!d) return false;
  bool found = false;
  struct timespec newest = {0, 0};
  unsigned long newest_number = 0;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    unsigned long number = 0;
    if (!aside_name(e->d_name, prefix, &number)) continue;
    char full[1024];
    const int n = snprintf(full, sizeof full, "%s%s", folder, e->d_name);
    // A path that would not fit is skipped, not cut short; the test against out_size also leaves
    // room for the terminator copied below.
    if (n < 0 || (size_t)n >= sizeof full || (size_t)n >= out_size) continue;
    struct stat st;
    // lstat does not follow links, so a symbolic link is passed over even if it leads to a fitting
    // file. The real size is checked too, since the name only claims one.
    if (lstat(full, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != (off_t)size) continue;
    // The later of two set aside in one second has the higher number.
    const bool newer = !found || st.st_mtim.tv_sec > newest.tv_sec ||
                       (st.st_mtim.tv_sec == newest.tv_sec &&
                        (st.st_mtim.tv_nsec > newest.tv_nsec ||
                         (st.st_mtim.tv_nsec == newest.tv_nsec && number > newest_number)));
    if (!newer) continue;
    found = true;
    newest = st.st_mtim;
    newest_number = number;
    // Each newer match overwrites the one before, so out holds the newest when the folder has been
    // read through.
    memcpy(out, full, (size_t)n + 1);
  }
  closedir(d);
  return found;
}
