/*
 * Reads environment variables as whole numbers or switch words and reports the values that do not
 * parse. Both readers treat unset and empty alike, then parse, and on failure consult a shared
 * table of values already named before sending one line to the installed sink, or to stderr
 * without one.
 */
#include "runtime/text/env_value.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

static void (*g_sink)(const char* line);

/* The values already named: a variable read again (the rewind ring at every
 * state load) is named once. */
enum { TOLD_MAX = 32, TOLD_TEXT = 64 };
static struct {
  char name[TOLD_TEXT];
  char value[TOLD_TEXT];
} g_told[TOLD_MAX];
static int g_told_count;

/* Asking also records: a new pair is stored, so the next call with it answers true. Stored text is
   cut to 63 characters and compared over the same 63, so a longer value still matches its own
   entry. Once 32 pairs are held, a new one is not kept and answers false every time. */
static bool told_before(const char* name, const char* value) {
  for (int i = 0; i < g_told_count; i++)
    if (strncmp(g_told[i].name, name, TOLD_TEXT - 1) == 0 && strncmp(g_told[i].value, value, TOLD_TEXT - 1) == 0)
      return true;
  if (g_told_count < TOLD_MAX) {
    snprintf(g_told[g_told_count].name, TOLD_TEXT, "%s", name);
    snprintf(g_told[g_told_count].value, TOLD_TEXT, "%s", value);
    g_told_count++;
  }
  return false;
}

void env_value_tell(const char* line) {
  if (g_sink) {
    g_sink(line);
    return;
  }
  fputs(line, stderr);
  fflush(stderr);
}

void env_value_warnings_to(void (*sink)(const char* line)) { g_sink = sink; }

bool whole_number_text(const char* text, long* out) {
  if (!text) return false;
  /* Skips at most one sign; a lone "-" then fails the digit test on the terminating NUL. */
  const char* digits = text + (*text == '-' || *text == '+');
  if (!isdigit((unsigned char)*digits)) return false;
  for (const char* p = digits; *p; p++)
    if (!isdigit((unsigned char)*p)) return false;
  /* strtol signals overflow through errno but never clears it, so a stale ERANGE would reject a
     good number. */
  errno = 0;
  const long n = strtol(text, NULL, 10);
  if (errno == ERANGE) return false;
  *out = n;
  return true;
}

bool switch_word(const char* text, bool* on) {
  static const char* const kOff[] = {"0", "false", "no", "off"};
  static const char* const kOn[] = {"1", "true", "yes", "on"};
  if (!text) return false;
  for (int i = 0; i < 4; i++) {
    if (strcasecmp(text, kOff[i]) == 0) {
      *on = false;
      return true;
    }
    if (strcasecmp(text, kOn[i]) == 0) {
      *on = true;
      return true;
    }
  }
  return false;
}

static const char* set_value(const char* name) {
  const char* v = name ? getenv(name) : NULL;
  return v && *v ? v : NULL;
}

bool env_number(const char* tag, const char* name, long lo, long hi, const char* fallback, long* out) {
  const char* v = set_value(name);
  if (!v) return false;
  long n = 0;
  /* Parsing into a local keeps *out untouched for a number out of range: with 1 to 8 allowed, "9"
     parses but goes on to the report. */
  if (whole_number_text(v, &n) && n >= lo && n <= hi) {
    *out = n;
    return true;
  }
  if (told_before(name, v)) return false;
  char range[64] = "";
  if (lo != LONG_MIN && hi != LONG_MAX) snprintf(range, sizeof range, " from %ld to %ld", lo, hi);
  else if (lo != LONG_MIN) snprintf(range, sizeof range, " of %ld or more", lo);
  else if (hi != LONG_MAX) snprintf(range, sizeof range, " of %ld or less", hi);
  char line[512];
  snprintf(line, sizeof line, "[%s] Can't parse '%s' = '%.200s' (not a whole number%s); using %s\n", tag, name, v,
           range, fallback);
  env_value_tell(line);
  return false;
}

bool env_switch(const char* tag, const char* name, const char* fallback, bool* on) {
  const char* v = set_value(name);
  if (!v) return false;
  if (switch_word(v, on)) return true;
  if (told_before(name, v)) return false;
  char line[512];
  snprintf(line, sizeof line,
           "[%s] Can't parse '%s' = '%.200s' (not 1, 0, true, false, yes, no, on or off); using %s\n", tag, name, v,
           fallback);
  env_value_tell(line);
  return false;
}
