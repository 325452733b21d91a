/*
 * Refuses an empty path, or null data with a length, then maps user_file_write's result to 1 or 0.
 */
#include "input/bind_file_write.h"

#include <cerrno>

#include "runtime/file/user_file.h"

extern "C" int bind_file_write(const char* path, const void* data, size_t length) {
  if (!path || !path[0] || (!data && length)) return 0;
  return user_file_write(path, data, (uint64_t)length) == USER_FILE_OK ? 1 : 0;
}
