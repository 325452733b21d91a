/*
 * Turns a settings file into lines, or into a status and reason when links, reading or encoding
 * stop it, and records the path as refused or accepted.
 */
#include "host/base/settings_text.h"

#include <cerrno>
#include <cstdlib>

#include "runtime/file/regular_file.h"
#include "runtime/file/user_file.h"

SettingsText settings_text_read(const char* path, uint64_t limit) {
  SettingsText t;
  if (!path || !path[0]) return t;
  // What a write would not reach through a link is not read through it.
  if (const UserFileStatus links = user_file_links(path); links != USER_FILE_OK) {
    t.status = SettingsTextStatus::refused;
    t.why = user_file_status_text(links, 0);
    t.first_refusal = true;
    return t;
  }
  uint8_t* bytes = nullptr;
  const RegularFileStatus status = regular_file_read(path, limit, &bytes, &t.size);
  const int err = errno;
  if (status == REGULAR_FILE_SYSTEM_ERROR && err == ENOENT) return t;
  // The encoding is examined only after a successful read, so a null reason means both steps
  // passed.
  const char* why = status != REGULAR_FILE_OK ? regular_file_status_text(status, err)
                                              : unread_encoding((const char*)bytes, (size_t)t.size);
  if (why) {
    std::free(bytes);
    t.status = SettingsTextStatus::refused;
    t.why = why;
    // Asked before user_file_refuse records this refusal, which would otherwise count as an
    // earlier one.
    t.first_refusal = !user_file_refusal(path);
    user_file_refuse(path, why);
    return t;
  }
  const char* text = (const char*)bytes;
  const size_t bom = utf8_bom_length(text, (size_t)t.size);
  t.mark = bom != 0;
  // With a 3-byte mark, a 10-byte file has its last 7 bytes split, while size stays 10.
  t.lines = split_text_lines(text + bom, (size_t)t.size - bom);
  std::free(bytes);
  user_file_accept(path);
  t.status = SettingsTextStatus::ok;
  return t;
}
