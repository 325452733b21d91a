/* The small file-chooser helpers the pages and the pickers share: the
 * filter description, whether the built-in browser is forced or offered,
 * and the launcher-wide mark of a desktop chooser that could not run. */
#ifndef QUILLON_LAUNCHER_CONTENT_PICKER_HELPERS_H
#define QUILLON_LAUNCHER_CONTENT_PICKER_HELPERS_H

#include <stddef.h>

/* The patterns as the user reads them: ".sfc, .smc", "Any file", or the
 * list followed by " (other filenames also shown)" when a wildcard (or no
 * list at all) lets every name through. Cut to the capacity; nothing
 * happens without a buffer. */
void describe_file_filters(const char* const* patterns, int count, char* out, size_t out_size);

/* The filter line a chooser shows: the label followed by the described
 * patterns in brackets, or the label alone (with the wildcard's note) when
 * it already names every pattern, as "SNES ROM (.sfc .smc)" does; the
 * description alone without a label. Cut to the capacity. */
void describe_file_filter_line(const char* label, const char* const* patterns, int count, char* out,
                               size_t out_size);

/* QUORVEX_BUILTIN_FILE_PICKER set to anything but empty, "0", "false" or
 * "FALSE". */
bool builtin_file_picker_forced();

/* zenity or kdialog is on PATH. */
bool native_picker_available();

/* Set once a desktop chooser program could not be used; never cleared. */
bool desktop_picker_failed();
void desktop_picker_mark_failed();

/* Which device made the launcher's last press. A desktop chooser answers
 * no pad, so a request a pad's press made opens the built-in browser. */
void picker_note_press(bool from_pad);
bool picker_press_from_pad();

/* Pages show their own built-in browse button: not when the browser is
 * forced (it is then the only one), else when the desktop chooser failed
 * or none is installed. */
bool offer_builtin_browser();

#endif
