/* A battery save its own folder could not take (a stick pulled while the
 * game ran, or one that turned read-only or filled up) is kept in a folder
 * the host names, the per-user data folder's "unwritten-saves" (the names
 * are battery_kept.h's). Each start in that save folder names every copy
 * until it is taken (by the launcher's "Play on from the kept save", or
 * the folder's own save holds the same bytes, when the copy goes; the
 * folders it leaves empty go too). */
#ifndef QUILLON_CONSOLE_BATTERY_RESCUE_H
#define QUILLON_CONSOLE_BATTERY_RESCUE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The folder copies go to (absolute); null or "": none is kept. */
void battery_rescue_set_folder(const char* folder);

/* The image's SHA-256, recorded beside the copies kept from here on and
 * matched at each settle: copies of this image kept under a folder that is
 * gone (its stick mounted back at another place) come to the folder
 * settled, and those of a folder still there are named. */
void battery_rescue_set_image(const uint8_t digest[32]);

/* At the start: which folder this session's saves belong to (relative to
 * the working folder, or absolute), the path of its battery save and the
 * file the start loads it from (a recovered one, say). Each copy kept for
 * that folder is named in one line (as older when loaded is newer), or
 * removed when the save holds the same bytes; the message line gets all
 * the lines in one message (one line as it is). */
void battery_rescue_settle(const char* save_folder, const char* save_path, const char* loaded);

/* After this session's save was written to save_path: the copies the
 * start said wait still wait (their time is made just after the save's).
 * This session played on from the older save while they could not be
 * taken, and its exit is no choice of the user's against them. */
void battery_rescue_published(const char* save_path);

/* Keeps bytes as a new copy (none replaces another) for the folder
 * settled last; true with its path in
 * where, else false with the reason in where. */
bool battery_rescue_keep(const uint8_t* bytes, size_t length, char* where, size_t where_size);

#ifdef __cplusplus
}
#endif

#endif
