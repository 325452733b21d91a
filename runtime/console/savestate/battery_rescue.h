/* A battery save its own folder could not take at all (a stick pulled
 * while the game ran, so even whether an earlier save is there could not
 * be read) is kept in a folder the host names, the per-user data folder's
 * "unwritten-saves": "<that>/<first 16 hex digits of the SHA-256 of the
 * save folder's absolute path>/save.srm". Each start in that save folder
 * names the copy until it is taken (moved away, or the folder's own save
 * holds the same bytes, when the copy goes; the folders it leaves empty
 * go too). */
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

/* At the start, with the save folder readable: which folder this
 * session's saves belong to (relative to the working folder, or
 * absolute), and the path of its battery save. A copy kept for that folder
 * is named in one line, or removed when the save holds the same bytes. */
void battery_rescue_settle(const char* save_folder, const char* save_path);

/* Keeps bytes as the copy of the folder settled last; true with its path in
 * where, else false with the reason in where. */
bool battery_rescue_keep(const uint8_t* bytes, size_t length, char* where, size_t where_size);

#ifdef __cplusplus
}
#endif

#endif
