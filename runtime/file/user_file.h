/* Rewriting a file the user named (config.ini, a bind file): the rules every
 * such rewrite follows, whoever makes it. The path is walked a step at a
 * time, never following a link unjudged (link_walk.h): a link is written
 * through to the file it names when it is followed at all (a link to
 * nothing is refused, never replaced); a device, a
 * FIFO or a folder is never written; a file this user may not write by its
 * mode is not replaced; a rewritten file keeps its mode; a missing file is
 * made, only in a folder of the running user's own that no other user may
 * write. The file written is checked at the moment of the write to be the
 * one looked at, its owner included. The bytes go through
 * the atomic writer beside the file, or into the file itself when its
 * folder takes no temporary file or the file is another user's (root
 * writing a user's file, a file another user left writable), so that the
 * file keeps its owner. No dependencies beyond the C library and the atomic
 * writer. */
#ifndef QUILLON_RUNTIME_FILE_USER_FILE_H
#define QUILLON_RUNTIME_FILE_USER_FILE_H

#include <stdint.h>
#include <sys/stat.h>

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
  USER_FILE_SHARED_FOLDER = 9, /* missing, and its folder is open to every user */
  USER_FILE_GROUP_FOLDER = 10,  /* missing, and its folder is writable by a group that holds other users */
  USER_FILE_FOREIGN_LINK = 11,  /* a link on the way, in another user's folder, is a third user's */
  USER_FILE_ESCAPING_LINK = 12, /* a link on the way, in another user's folder, leads to what that user does not own */
  USER_FILE_SHARED_LINK = 13,   /* a link on the way, in a folder other users can write, is another user's */
  USER_FILE_REPLACED = 14       /* the file was swapped for another between the look and the write */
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

/* For a reader of a file the user named: USER_FILE_OK unless a link on the
 * way to it is one a write would not follow (USER_FILE_FOREIGN_LINK,
 * USER_FILE_ESCAPING_LINK, USER_FILE_SHARED_LINK), so that what is not
 * written is not read either. */
UserFileStatus user_file_links(const char* path);

/* The file a read for a rewrite took (or that none was there), so that the
 * rewrite goes to that file alone. */
typedef struct UserFileSeen {
  int known;  /* 0: the read failed otherwise, and binds nothing */
  int exists;
  struct stat st;
} UserFileSeen;

/* Reads path whole, at most limit bytes, for a rewrite of it: walked as the
 * write walks it and opened without following any link, so a link swapped
 * in after the walk is not read through either. On USER_FILE_OK *bytes
 * (malloc'd, never null, a NUL after the text; free it) and *length. A missing file is
 * USER_FILE_SYSTEM_ERROR with errno ENOENT; a link the write would not
 * follow is its refusal. seen records what was read. */
UserFileStatus user_file_read_for_write(const char* path, uint64_t limit, uint8_t** bytes, uint64_t* length,
                                        UserFileSeen* seen);

/* Writes the whole text to path by the rules above. */
UserFileStatus user_file_write(const char* path, const void* data, uint64_t length);
/* The same (options may be null), refused as USER_FILE_REPLACED when path
 * no longer names what seen recorded (a text read from one file is never
 * written into another swapped in its place). */
UserFileStatus user_file_write_seen(const char* path, const void* data, uint64_t length,
                                    const AtomicFileOptions* options, const UserFileSeen* seen);
/* The same with the atomic writer's options (a temporary name others know,
 * the flags); their permissions give way to the file's own mode. */
UserFileStatus user_file_write_options(const char* path, const void* data, uint64_t length,
                                       const AtomicFileOptions* options);

/* "not a regular file", "a directory", "a link to a missing file", "the
 * file is read-only", "the file belongs to another user", "its folder
 * belongs to another user; ...", "its folder is open to every user; ..." or
 * "its folder is writable by a group that holds other users; ..." (with
 * the way out: a new file is made only in a folder of your own), which link
 * is not followed, "the file was replaced ...", or the text of err for a
 * system error. */
const char* user_file_status_text(UserFileStatus status, int err);

#ifdef __cplusplus
}
#endif

#endif
