/* The user's moderation list: lobby-server account ids whose chat is
 * hidden (ignored) or who are hidden everywhere (blocked), one process-wide
 * table kept in moderation.ini. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_NETPLAY_MODERATION_H
#define QUILLON_LAUNCHER_NETPLAY_MODERATION_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MODERATION_MAX_ENTRIES 512
#define MODERATION_ID_SIZE 40
#define MODERATION_LABEL_SIZE 64
#define MODERATION_IGNORED 1
#define MODERATION_BLOCKED 2

typedef struct ModerationEntry {
  char id[MODERATION_ID_SIZE]; /* opaque account id */
  char label[MODERATION_LABEL_SIZE]; /* a name for the user, never matched */
  int32_t state;
} ModerationEntry;

/* Empties the list and reads "<folder>/moderation.ini" (null or empty
 * folder: "."); a missing file leaves it empty. */
void moderation_load(const char* folder);
/* Rewrites the whole file; -1 before the first load or when it could not
 * be written (the old file then stays as it was). */
int32_t moderation_save(void);
const ModerationEntry* moderation_find(const char* id);
int32_t moderation_state(const char* id);
bool moderation_is_hidden(const char* id);
bool moderation_is_blocked(const char* id);
/* State 1 or 2 lists or updates the id (an empty label keeps the old one),
 * 0 removes it; a changed list is saved. Ids with control characters, '=',
 * blanks at either end or a leading '[', '#' or ';' are refused, and
 * control characters of a label are stored as blanks, so nothing a lobby
 * server sends can add lines to the file. */
void moderation_set(const char* id, const char* label, int32_t state);
int32_t moderation_count(void);
bool moderation_entry(int32_t index, char* id, size_t id_size, char* label, size_t label_size, int32_t* state);
/* The blocked ids joined by ';', as many whole ones as fit; returns the
 * length of the whole joined text. A null buffer or size 0 only measures. */
uint32_t moderation_blocked_ids(char* buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif
