/* Switches and whole numbers from the environment, read one way everywhere:
 * an unset or empty variable is silent and leaves the caller's default; a
 * value that is not what the variable takes is named in one line (on stderr,
 * or where the host sends such lines: also the terminal) with the default
 * used instead. */
#ifndef QUILLON_TEXT_ENV_VALUE_H
#define QUILLON_TEXT_ENV_VALUE_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A decimal whole number, an optional sign then digits only ("10x", "0x10"
 * and " 5" are not), that fits a long; false otherwise. */
bool whole_number_text(const char* text, long* out);
/* The switch words config.ini takes: 1, true, yes, on and 0, false, no, off,
 * in any case; false for anything else. */
bool switch_word(const char* text, bool* on);

/* NAME's whole number within lo..hi into *out (true); false, *out untouched,
 * when unset or empty (silent) or when it is not one, which the line
 * "[tag] Can't parse 'NAME' = 'VALUE' (not a whole number[ from lo to hi]);
 * using FALLBACK" says; a bound at the end of long's range goes unnamed ("of
 * lo or more", or no range at all). */
bool env_number(const char* tag, const char* name, long lo, long hi, const char* fallback, long* out);
/* NAME as a switch word into *on (true); false, *on untouched, when unset or
 * empty (silent) or another text, named as "[tag] Can't parse 'NAME' =
 * 'VALUE' (not 1, 0, true, false, yes, no, on or off); using FALLBACK". */
bool env_switch(const char* tag, const char* name, const char* fallback, bool* on);

/* One such line (with its line end) about a variable, where they go. */
void env_value_tell(const char* line);
/* Where the lines go (null: stderr). The host sends them to the terminal as
 * well once its session log has taken stderr. */
void env_value_warnings_to(void (*sink)(const char* line));

#ifdef __cplusplus
}
#endif

#endif
