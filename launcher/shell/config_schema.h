/* config.ini as the launcher sees it: one table from section and key to a
 * field of LauncherSettings, the load over it before the launcher opens and
 * the save of only the changed keys afterwards; and launcher-window.ini,
 * which remembers the launcher window's size. */
#ifndef QUILLON_LAUNCHER_SHELL_CONFIG_SCHEMA_H
#define QUILLON_LAUNCHER_SHELL_CONFIG_SCHEMA_H

#include <stddef.h>
#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ConfigValueKind {
  CONFIG_VALUE_INT = 0,
  CONFIG_VALUE_BOOL = 1,
  CONFIG_VALUE_TEXT = 2,
  CONFIG_VALUE_OUTPUT_METHOD = 3,
  CONFIG_VALUE_VSYNC = 4,
  CONFIG_VALUE_DISPLAY_ASPECT = 5,
  CONFIG_VALUE_VIEW_MODE = 6,
  CONFIG_VALUE_INTERNAL_RESOLUTION = 7
} ConfigValueKind;

/* applies: always, Wii only, or else the offset of an int capability word of
 * LauncherHostConfig that must be non-zero. */
#define CONFIG_APPLIES_ALWAYS (-1)
#define CONFIG_APPLIES_WII (-2)

typedef struct ConfigSchemaRow {
  const char* section;
  const char* key;
  uint32_t field_offset; /* into LauncherSettings */
  uint32_t field_size;   /* 4 for numbers; the buffer with its terminator for Text */
  int64_t applies;
  int32_t kind; /* ConfigValueKind */
  int32_t min;
  int32_t max;
} ConfigSchemaRow;

#define CONFIG_SCHEMA_ROWS 450

/* The table, in search and write order: 384 binding rows, 4 host-shortcut
 * rows, 62 setting rows. */
const ConfigSchemaRow* config_schema(int* count);

/* The host names "SUPER NINTENDO" or "NINTENDO WII" (any case). */
bool config_schema_applies(const LauncherHostConfig* host);
bool config_row_applies(const ConfigSchemaRow* row, const LauncherHostConfig* host);

/* Reads config.ini into the settings; a value that does not parse or apply
 * leaves the host's value. */
void config_ini_load(LauncherSettings* settings, const LauncherHostConfig* host);

/* Writes back, key by key, what differs between current and snapshot. */
typedef void (*ConfigKeyWriter)(const char* path, const char* section, const char* key, const char* value);
void config_ini_save(const LauncherSettings* current, const LauncherSettings* snapshot,
                     const LauncherHostConfig* host);
/* The same through another writer (ini_set_key for config_ini_save). */
void config_ini_save_with(const LauncherSettings* current, const LauncherSettings* snapshot,
                          const LauncherHostConfig* host, ConfigKeyWriter writer);
/* The host's config.ini path, or "config.ini" in the current folder. */
const char* config_ini_file_path(const LauncherHostConfig* host);

bool text_equals_nocase(const char* a, const char* b);
/* Skips leading and cuts trailing white space (isspace) in place. */
char* trim_in_place(char* text);

/* 200..16384 with only blanks after the digits; 0 otherwise. */
int parse_logical_dimension(const char* text);

#define LAUNCHER_WINDOW_DEFAULT_WIDTH 1100
#define LAUNCHER_WINDOW_DEFAULT_HEIGHT 880
/* The smallest window, in logical units, at which the header, the pages'
 * tabs and the PLAY footer fit. */
#define LAUNCHER_WINDOW_MIN_WIDTH 608
#define LAUNCHER_WINDOW_MIN_HEIGHT 448
/* launcher-window.ini beside config.ini. Returns false when it does not fit. */
bool launcher_window_ini_path(const LauncherHostConfig* host, char* out, size_t size);
/* Both sizes from the file (a size below the minimum raised to it), or
 * 1100 x 880 when it is missing or either size is invalid; true when the
 * file's sizes were taken. */
bool launcher_window_ini_read(const char* path, int* width, int* height);
/* The three-line file in the old file's mark and line end; nothing unless
 * both sizes are within 200..16384, and nothing when the file already gives
 * this size or could not be read (a UTF-16 text stays as it is). */
bool launcher_window_ini_write(const char* path, int width, int height);

#ifdef __cplusplus
}
#endif

#endif
