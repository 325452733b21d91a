/* The lines of config.ini as the game reads them, for every reader of the
 * file (the game's settings and the launcher's): a regular file only, opened
 * without blocking; a byte-order mark skipped; a line holding a NUL byte
 * ignored; CRLF, LF or CR-only line ends; '#' starts a comment; "!include"
 * files read in place (at most 10 deep, each file once per chain). Each
 * header and key line goes to the caller with its file and line number. */
#ifndef QUILLON_HOST_CONFIG_SCAN_H
#define QUILLON_HOST_CONFIG_SCAN_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ConfigScanner {
  /* Prints nothing: the lines were already reported by an earlier read. */
  bool quiet;
  /* A section line, trimmed ("[Sound]"). */
  void (*header)(void* user, const char* path, int line, const char* text);
  /* A key line under the section line header (as header got it); the value
   * has its blanks cut and may be changed in place. */
  void (*key)(void* user, const char* path, int line, const char* header, const char* key, char* value);
  void* user;
} ConfigScanner;

/* False when path cannot be read as a regular file (regular_file_size
 * tells why) or lies deeper than 10 includes (depth counts them). */
bool config_scan_file(const char* path, int depth, const ConfigScanner* scanner);
/* The same over a text (cut up in place) standing for path. */
void config_scan_text(const char* path, char* text, const ConfigScanner* scanner);

#ifdef __cplusplus
}
#endif

#endif
