/* Rewriting a file the user named (config.ini, a bind file): the rules every
 * such rewrite follows, whoever makes it. A link is written through to the
 * file it names (a link to nothing is refused, never replaced); a device, a
 * FIFO or a folder is never written; a file this user may not write by its
 * mode is not replaced; a rewritten file keeps its mode; a missing file is
 * made, only in a folder of the running user's own. The bytes go through
 * the atomic writer beside the file, or into the file itself when its
 * folder takes no temporary file or the file is another user's (root
 * writing a user's file, a file another user left writable), so that the
 * file keeps its owner. No dependencies beyond the C library and the atomic
 * writer. */
#ifndef QUILLON_RUNTIME_FILE_USER_FILE_H
#define QUILLON_RUNTIME_FILE_USER_FILE_H

#include <stdint.h>

#include "runtime/file/atomic_file.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum UserFileStatus {
  USER_FILE_OK = 0,
  USER_FILE_SYSTEM_ERROR = 1, /* errno tells why */
  USER_FILE_NOT_REGULAR = 2,  /* a device, a FIFO or a socket */
  USER_FILE_DIRECTORY = 3,
  USER_FILE_DANGLING_LINK = 4,
  USER_FILE_READ_ONLY = 5, /* its mode does not let this user write it */
  USER_FILE_UNREAD = 6,    /* its reader could not take it whole (user_file_refuse) */
  USER_FILE_OTHER_OWNER = 7, /* another user's, which its mode lets only its owner write */
  USER_FILE_OTHER_FOLDER = 8, /* missing, and its folder is not the running user's */
  USER_FILE_SHARED_FOLDER = 9 /* missing, and its folder, not the running user's, is open to every user */
} UserFileStatus;

/* A file its reader could not take whole (an encoding it does not read, a
 * size past its limit, a read error) is never rewritten by this process:
 * a write would replace what the user has with what was understood of it.
 * why says what was wrong ("UTF-16 text, which is not read here"); it is
 * kept for the file (the one path names now) until the process ends. */
void user_file_refuse(const char* path, const char* why);
/* The file path names was read whole after all (mended in place since it
 * was refused): its refusal is lifted. */
void user_file_accept(const char* path);
/* What user_file_refuse said of the file path names, or null. */
const char* user_file_refusal(const char* path);

/* Whether a rewrite of path would be refused, without writing anything:
 * USER_FILE_OK when it may be written (a missing file whose folder takes
 * it included), else why not (errno set for a system error). */
UserFileStatus user_file_check(const char* path);

/* Writes the whole text to path by the rules above. */
UserFileStatus user_file_write(const char* path, const void* data, uint64_t length);
/* The same with the atomic writer's options (a temporary name others know,
 * the flags); their permissions give way to the file's own mode. */
UserFileStatus user_file_write_options(const char* path, const void* data, uint64_t length,
                                       const AtomicFileOptions* options);

/* "not a regular file", "a directory", "a link to a missing file", "the
 * file is read-only", "the file belongs to another user", "its folder
 * belongs to another user; ..." or "its folder is open to every user; ..."
 * (with the way out: a new file is made only in a folder of your own), or
 * the text of err for a system error. */
const char* user_file_status_text(UserFileStatus status, int err);

#ifdef __cplusplus
}
#endif

#endif
