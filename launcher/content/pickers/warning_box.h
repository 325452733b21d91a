/* The warning box of a chosen file of the wrong kind. A real box blocks
 * until the user closes it, so tests install a hook that records the call
 * instead. A stop signal closes the real box and asks the launcher to
 * end. */
#ifndef QUILLON_LAUNCHER_CONTENT_WARNING_BOX_H
#define QUILLON_LAUNCHER_CONTENT_WARNING_BOX_H

typedef void (*WarningBoxHook)(const char* title, const char* text);

/* An SDL warning message box with one OK button, or the hook when set. */
void show_warning_box(const char* title, const char* text);
/* Null puts the real box back. */
void set_warning_box_hook(WarningBoxHook hook);

#endif
