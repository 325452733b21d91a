/* The desktop's own file chooser, run as an external program (zenity or
 * kdialog) with a cleaned environment; its first output line is the
 * answer. Every dialog returns 1 when a path was written to the buffer, 0
 * when the user cancelled (or, with the type check, chose a file of the
 * wrong type), -1 when the program cannot be used (one line on stderr
 * says why, and the caller falls back to the built-in browser). */
#ifndef QUILLON_LAUNCHER_CONTENT_NATIVE_DIALOGS_H
#define QUILLON_LAUNCHER_CONTENT_NATIVE_DIALOGS_H

#include <stddef.h>

#include "launcher/content/pickers/picker_helpers.h"

/* An executable file of that name in a PATH directory. */
bool find_on_path(const char* name);
/* The session desktop names KDE, plasma or LXQt (ASCII case ignored). */
bool desktop_prefers_kdialog();

/* A null or empty title means the kind's default title. */
int pick_open_file_matching(const char* title, const char* const* patterns, int count, const char* label, char* out,
                            size_t out_size);
int pick_open_file(const char* title, const char* const* patterns, int count, const char* filter_name, char* out,
                   size_t out_size);
int pick_save_file(const char* title, const char* const* patterns, int count, const char* label, char* out,
                   size_t out_size);
int pick_folder_from(const char* title, const char* start_folder, char* out, size_t out_size);
int pick_folder(const char* title, char* out, size_t out_size);

/* True only for a chosen path. */
bool pick_game_file_ok(char* out, size_t out_size);
bool pick_open_file_matching_ok(const char* title, const char* const* patterns, int count, const char* label,
                                char* out, size_t out_size);
bool pick_save_file_ok(const char* title, const char* const* patterns, int count, const char* label, char* out,
                       size_t out_size);
bool pick_folder_ok(const char* title, const char* start_folder, char* out, size_t out_size);

/* The non-empty patterns joined by one space; a pattern that does not fit
 * whole is cut at the end of the buffer and ends the list; "*" when
 * nothing was written. */
void join_filter_patterns(char* out, size_t out_size, const char* const* patterns, int count);

/* The answer in what a dialog program printed: 1 with its first line (up
 * to the first CR or LF) copied into out; 0 when that line does not fit
 * whole (a cut path names another file), out left empty; -1 when the line
 * is empty or holds a NUL byte. dropped: the capture lost bytes beyond its
 * limit. */
int read_picker_output(const char* captured, size_t size, bool dropped, char* out, size_t out_size);

/* One run of a dialog program: argv[0] is searched on PATH and started
 * without a shell; the null-terminated argv is passed as it is. */
int spawn_picker_tool(const char* const* argv, char* out, size_t out_size);

#endif
