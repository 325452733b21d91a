/* The title's comfort settings: thirteen rows, each settled at start-up from
 * the environment, then config.ini's "[Comfort]" section, then its default,
 * and exported to the environment so every reader sees one answer. */
#ifndef QUILLON_TITLE_COMFORT_H
#define QUILLON_TITLE_COMFORT_H

#ifdef __cplusplus
extern "C" {
#endif

#define COMFORT_ROW_COUNT 13

typedef struct ComfortRow {
  const char* label;
  const char* key;
  const char* env;
  const char* help;
  int choice_count; /* 2..4 */
  const char* choice_labels[4];
  const char* choice_values[4];
  int default_choice;
  int live; /* 1: applies while playing; 0: at the next start */
} ComfortRow;

extern const ComfortRow g_comfort_rows[COMFORT_ROW_COUNT];

/* Per-row state. */
extern int g_comfort_current[COMFORT_ROW_COUNT];
extern int g_comfort_at_start[COMFORT_ROW_COUNT];
extern int g_comfort_from_env[COMFORT_ROW_COUNT];

/* Settles every row from the environment, the settings file in use and the
 * defaults; exports the results and prints the start-up line. */
void comfort_settings_load(void);
/* The same with the settings file named explicitly (null: no file). */
void comfort_settings_load_from(const char* config_path);

/* Index of the text among the row's choice values, or -1. */
int comfort_value_index(int row, const char* text);

/* 1 when the file now sets key to text in "[Comfort]"; 0 on failure, with the
 * file unchanged and no temporary file left behind. */
int comfort_config_write(const char* path, const char* key, const char* text);

#ifdef __cplusplus
}
#endif

#endif
