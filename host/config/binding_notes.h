/* The lines the reading of the key and pad bindings gives the player to act
 * on (a name that is no key, a key or pad button bound twice): said on
 * stderr as they are read, and kept so that the game's start can show the
 * ones its bindings still give in the window too. */
#ifndef QUILLON_HOST_BINDING_NOTES_H
#define QUILLON_HOST_BINDING_NOTES_H

#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What a line is about; each reading of one replaces its lines. */
enum BindingNotesSource { BINDING_NOTES_KEYMAP, BINDING_NOTES_PADMAP, BINDING_NOTES_KEYBINDS };

void binding_notes_clear(int source);
/* The line kept (and, when say, written to stderr with a line end). */
void binding_note(int source, bool say, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void binding_note_v(int source, bool say, const char* fmt, va_list args) __attribute__((format(printf, 3, 0)));
/* The lines kept, in the order they were read. */
size_t binding_notes_count(void);
const char* binding_notes_line(size_t index);

#ifdef __cplusplus
}
#endif

#endif
