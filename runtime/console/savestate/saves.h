/* Where save states and the battery save live: the application, session and
 * active save folders (plus an optional quick-save folder), the file name of
 * each save-state slot, the slot save/load command, and the battery save
 * "save.srm" published crash-safely (temporary file, fsync, backup, rename). */
#ifndef QUILLON_CONSOLE_SAVES_H
#define QUILLON_CONSOLE_SAVES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "runtime/link/port/state.h" /* save_slot_path, battery_save_path */

#ifdef __cplusplus
extern "C" {
#endif

#define SAVE_FOLDER_SIZE 256
#define SAVE_SLOT_QUICK 12

bool save_folder_set_application(const char* folder);
bool save_folder_set_session(const char* folder);
void save_folder_set_active(const char* folder);
void save_folder_set_quick(const char* folder);
const char* save_folder_application(void);
const char* save_folder_session(void);
const char* save_folder_active(void);
const char* save_folder_quick(void);

/* Creates the active folder and a differing quick folder, with parents. */
void save_folders_create(void);
/* Why the last save_folders_create could not make a folder ("the folder X
 * could not be made (reason)"), else "". */
const char* save_folders_problem(void);
/* "slot N" counted from 1, or "quick slot": the slot as the log names it. */
void save_slot_name(int slot, char* buffer, size_t size);
/* action 1 saves, anything else loads. */
void save_slot_action(int action, int slot);

/* Where the battery save's notices (a save of the wrong size kept aside,
 * what was loaded instead) go besides the log; null prints them on stdout.
 * The host's also reaches a terminal that the session log took. */
typedef void (*SavesNoticeFn)(const char* line);
void saves_notice_set(SavesNoticeFn fn);
/* One line through that notice (or stdout) and the same in the host log:
 * how a write that loses the player's data is told. */
void saves_say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/* Where the lines the player must see in the window go (the message line);
 * null: nowhere besides the notice. */
void saves_message_set(SavesNoticeFn fn);
/* saves_say, and the same on the message line: a state that is not saved
 * (with its reason), a write this copy refuses, or a battery save it does
 * not keep. */
void saves_tell(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/* The line on the message line only: lines saves_say gave the terminal one
 * by one, said there in one message (it shows one at a time). */
void saves_show(const char* line);

void battery_load(void);
bool battery_save(void);
bool battery_flush(void);
/* False when the cartridge keeps a battery save and its folder holds none
 * (nor a backup of one): a run that ends without writing leaves nothing. */
bool battery_save_on_disk(void);

/* Publishes bytes at path keeping the previous file as path + ".bak". */
bool file_publish_atomic(const char* path, const uint8_t* bytes, size_t length);
/* Replaces path with bytes through a unique temporary file beside it (fsync,
 * rename), keeping no backup: a crash leaves either the old file or the new
 * one. */
bool file_replace_atomic(const char* path, const uint8_t* bytes, size_t length);

/* Test seam: called after each step (1-4) of file_publish_atomic; returning
 * true stops the publication there as a crash would, touching nothing more. */
typedef bool (*PublishFaultFn)(int step);
void file_publish_set_fault(PublishFaultFn fn);

#ifdef __cplusplus
}
#endif

#endif
