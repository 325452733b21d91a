/* The line for a folder the working-folder rule declined for whose it is
 * (another user's, open to others' writing, holding another user's file)
 * while it holds this user's own settings or saves, as an older release
 * kept them there: which files, why they are not used, and how to take
 * them. Start-up gives it on the terminal; the launcher shows it too, at
 * every start until the folder is fixed or the files are moved. */
#ifndef QUILLON_HOST_DECLINED_FOLDER_NOTE_H
#define QUILLON_HOST_DECLINED_FOLDER_NOTE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the folders offered and the line (a new settling begins). */
void declined_folder_note_reset(void);
/* The settings file the run uses (--config; null: the working folder's),
 * resolved from the current folder: a declined folder holding it does not
 * name it among the files not used. Kept until the next call. */
void declined_folder_note_settings_file(const char* path);
/* A folder the rule declined, with why ("is writable by a group that
 * holds other users", as working_folder_unfit says); kept only when the reason is one
 * of whose the folder is (working_folder_declined), or the folder's file
 * system is read-only (why is then "is on a read-only file system", and the
 * files are to be copied), and it holds files of this user's. The first two
 * such folders are kept, each once. */
void declined_folder_offer(const char* dir, const char* why);
/* The rule settled in dest (null: nowhere): the line for the first folder
 * offered since the last settling that is not dest, printed once
 * ("[Launcher] " before it); the folders offered are then forgotten. */
void declined_folder_note_settle(const char* dest);
/* That line, "" when there is none. */
const char* declined_folder_note(void);

#ifdef __cplusplus
}
#endif

#endif
