/* Walking a path the user named one step at a time, each step opened with
 * O_NOFOLLOW, so that no link is followed unless it is judged first: a
 * link of this user's own is followed; in a folder other users can write
 * (every user, or a group that holds other users, sticky or not) no other
 * link is, whatever fs.protected_symlinks says; in another user's folder a
 * link is followed only when that user (or root) made it and it leads to a
 * file of that user's. No dependencies beyond the C library. */
#ifndef QUILLON_RUNTIME_FILE_LINK_WALK_H
#define QUILLON_RUNTIME_FILE_LINK_WALK_H

#include <stdbool.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum LinkWalkStatus {
  LINK_WALK_OK = 0,
  LINK_WALK_SYSTEM_ERROR = 1,  /* errno tells why */
  LINK_WALK_DANGLING = 2,      /* the last link names nothing */
  LINK_WALK_FOREIGN_LINK = 3,  /* in another user's folder, a link neither that user, root nor this user made */
  LINK_WALK_ESCAPING_LINK = 4, /* in another user's folder, that user's link to what that user does not own */
  LINK_WALK_SHARED_LINK = 5    /* in a folder other users can write, a link another user made */
} LinkWalkStatus;

/* Where a walk ended: the folder that holds the last name, open (O_PATH),
 * and whether a file of that name is there (st: it, never a link). */
typedef struct LinkWalk {
  int folder;      /* -1 when the walk failed; close it with link_walk_close */
  struct stat folder_st;
  char name[256];
  int exists;
  struct stat st;
} LinkWalk;

/* Walks path (relative to the working folder) by the rules above. A
 * missing last name is no failure (exists 0), unless a link named it. */
LinkWalkStatus link_walk(const char* path, LinkWalk* walk);
void link_walk_close(LinkWalk* walk);

/* "dir/name" for the walk's file, through /proc/self/fd where it is
 * mounted (so the name resolves into the folder opened, whatever is
 * swapped on the way meanwhile); false when it does not fit. */
bool link_walk_path(const LinkWalk* walk, const char* suffix, char* out, size_t size);

/* Whether a folder other users can write: every user, or a group that
 * holds a user other than this one (a member named in the group database,
 * or a user whose own group it is). */
bool folder_open_to_others(const struct stat* folder);
bool group_has_other_user(gid_t gid);

#ifdef __cplusplus
}
#endif

#endif
