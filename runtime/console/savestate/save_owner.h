/* Which image a save folder's saves belong to: the folder's "image.sha256"
 * holds the SHA-256 of the image that wrote its battery save (the
 * cartridge's digest, taken without a copier header). Another image gets a
 * folder of its own, so its SRAM never replaces this image's save or the
 * backup; a folder kept for this image under another name of it is taken
 * in. */
#ifndef QUILLON_CONSOLE_SAVE_OWNER_H
#define QUILLON_CONSOLE_SAVE_OWNER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SAVE_OWNER_FILE "image.sha256"

typedef enum SaveOwner {
  SAVE_OWNER_NONE = 0,  /* no record (a folder from before records, or a new one) */
  SAVE_OWNER_SAME = 1,
  SAVE_OWNER_OTHER = 2
} SaveOwner;

/* A record file that holds no image's digest (or cannot be read) is an
 * unknown image's: SAVE_OWNER_OTHER for every image. */
SaveOwner save_owner_of(const char* folder, const uint8_t digest[32]);
/* Whether the folder's record file is there but names no image. */
bool save_owner_garbled(const char* folder);
/* Writes the record when the folder has none; true when it then names the
 * image. */
bool save_owner_record(const char* folder, const uint8_t digest[32]);

/* The folder that held this image's saves under another name of the image
 * (a link's name); empty or null: none. Read by the next claim. */
void save_folder_set_alternate(const char* folder);

/* Settles the active folder for the image of this digest, before its
 * battery save is read: a folder recorded for another image is left for
 * "<folder>/<first 16 hex digits>", and one line says where; so is a folder
 * without a record that another copy of the program holds (see
 * save_lock.h), and one without a record when that folder of its own is
 * recorded for this image; a folder without a battery save takes in the
 * files of the alternate folder when that one holds this image's (recorded
 * so, or not recorded), with a line; a battery save found without a record
 * is recorded as this image's. battery: the cartridge keeps a battery save,
 * so the folder is made and held for this process. */
void save_folder_claim(const uint8_t digest[32], bool battery);

/* Whether another copy of the program holds the folder the last claim
 * settled on (a second copy of this image): this copy's battery save and
 * save states are not written there, so the first copy's are never
 * overwritten; one line said so. Asked anew at every call: once that copy
 * has ended, this one holds the folder and keeps its saves there (a save
 * the other wrote after this copy's start kept as save.srm.older), in one
 * line. */
bool save_folder_unkept(void);

/* Every state write asks first: true when path lies in the folder another
 * copy holds (see save_folder_unkept), said in one line on the terminal and
 * the message line; nothing may be written there. Loading stays allowed. */
bool save_folder_write_refused(const char* path);

/* A copy that holds its folder, before its battery save is written: true,
 * with the folder into own, when since this copy's claim another copy
 * wrote this image's save in the image's own folder beside it. */
bool save_folder_went_on(char* own, size_t size);

/* After save_folder_went_on, when that save was written while this copy
 * was stopped: the later save of own plays on from path (the battery
 * save's), and this copy's sram is kept beside it under a name no backup
 * rotation replaces, with one line naming both. False when it was written
 * while this copy played too, or when that could not be done (nothing then
 * changed but a kept copy). */
bool save_folder_keep_woken(const char* own, const char* path, const uint8_t* sram, size_t size);

/* The folder the last claim left for this image's own ("" when it stayed):
 * a save kept aside there for its size may be this image's. */
const char* save_folder_left(void);

/* The folder the saves of the image of this digest go to from folder, as
 * a start settles it (without the taking in from another name): folder
 * itself, or "<folder>/<first 16 hex digits>" when folder is recorded for
 * another image, or when it has no record while that folder of its own is
 * recorded for this image or another copy of the program holds it. For the
 * launcher, which shows and changes the chosen image's save. False when it
 * does not fit out. */
bool save_folder_of_image(const char* folder, const uint8_t digest[32], char* out, size_t size);

/* The folder a start of that image leaves for the one save_path lies in,
 * its own (save_folder_of_image of the folder above gives that one): what
 * it kept aside there for this image's size comes with it. False, out "",
 * when the start plays where save_path's folder is. */
bool save_folder_left_by(const char* save_path, const uint8_t digest[32], char* out, size_t size);

/* Before a battery save is written: the active folder's record names this
 * image (written now when there is none; a folder recorded for another
 * image meanwhile is left for this image's own, with a line). False with
 * errno set when it does not: no save may be written there. */
bool save_folder_record_active(const uint8_t digest[32]);

#ifdef __cplusplus
}
#endif

#endif
