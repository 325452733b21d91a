#include "input/bind_file_write.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "runtime/file/atomic_file.h"

namespace {

int write_in_place(const char* path, const void* data, size_t length) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  bool ok = length == 0 || std::fwrite(data, 1, length, f) == length;
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}

}  // namespace

extern "C" int bind_file_write(const char* path, const void* data, size_t length) {
  if (!path || !path[0] || (!data && length)) return 0;
  // A linked file stays a link: the change goes to what it points at.
  char* real = realpath(path, nullptr);
  const char* target = real ? real : path;
  struct stat st;
  bool have_mode = stat(target, &st) == 0;
  int ok = 0;
  if (AtomicFile* f = atomic_file_open_replace(target, (uint64_t)length)) {
    if (have_mode && f->stream) fchmod(fileno(f->stream), st.st_mode & 07777);
    if (atomic_file_append(f, data, (uint64_t)length))
      ok = atomic_file_commit(f);
    else
      atomic_file_discard(f);
  } else {
    ok = write_in_place(target, data, length);
  }
  std::free(real);
  return ok;
}
