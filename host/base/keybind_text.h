/* The text <-> key code rule of keybinds.ini, shared by every writer and
 * reader of a keybinds file (the host's and the launcher's copy). */
#ifndef QUILLON_HOST_BASE_KEYBIND_TEXT_H
#define QUILLON_HOST_BASE_KEYBIND_TEXT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KEYBINDS_MOUSE1 513
#define KEYBINDS_TEXT_MAX 8

/* A scancode name, "Mouse1".."Mouse5", one of the short aliases (enter,
 * tab, lshift, esc, ...) or the label of a key on the user's layout ("Ö");
 * anything else, "None" included, is 0. Empty or null is 0. */
int32_t keybinds_code_from_text(const char* text);
/* "None" for 0 and for codes without a name, "Mouse1".."Mouse5" (written into
 * buf, at least KEYBINDS_TEXT_MAX bytes) or the scancode's name: only the
 * answer is the text. */
__attribute__((warn_unused_result)) const char* keybinds_code_text(int32_t code, char* buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif
