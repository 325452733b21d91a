/* One-key rewrites of INI files and the small text helpers the bind-file
 * readers share. */
#ifndef QUILLON_INPUT_INI_EDIT_H
#define QUILLON_INPUT_INI_EDIT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sets key = value in [section], keeping every other line; a missing section
 * is appended. A null value counts as empty. */
void ini_set_key(const char* path, const char* section, const char* key, const char* value);
/* The whole file, NUL-terminated, in a malloc'd buffer; null (length 0) when
 * it cannot be opened. */
char* read_text_file(const char* path, size_t* out_length);
/* Skips leading blanks and cuts trailing tabs, CRs and spaces in place. */
char* trim_line(char* text);
int text_equal_nocase_n(const char* text, size_t length, const char* name);
int text_equal_nocase(const char* a, const char* b);
void copy_bounded(char* destination, size_t size, const char* source);
int ini_line_has_key(const char* line, const char* key, int accept_commented);

#ifdef __cplusplus
}
#endif

#endif
