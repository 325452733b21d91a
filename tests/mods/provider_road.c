/*
 * Walks a provider table through install, enable, configure and commit, checking the answer and
 * the last error along the way. The steps build on each other: the missing resource must first
 * block the commit, and picking its file must then let the same commit pass. The first step that
 * answers differently ends the run and leaves its description in the caller's buffer. The numbers
 * in the descriptions tell which operation failed.
 */
#include "tests/mods/provider_road.h"

#include <stdio.h>
#include <string.h>

/* The macro uses the caller's p, failure and size and returns from the calling function, so it
   fits only there. */
#define STEP(ok, what)                              \
  do {                                              \
    if (!(ok)) {                                    \
      snprintf(failure, size, "%s (last error: %s)", what, \
               p->last_error ? p->last_error(p->context) : ""); \
      return 0;                                     \
    }                                               \
  } while (0)

int provider_road_run(const RecompLauncherCModProvider* p, const char* archive, const char* resource_path,
                      char* failure, size_t size) {
  STEP(p->install && p->install(p->context, archive) == 1, "install (7)");
  STEP(p->feature_enable(p->context, "road.pkg", "f", 1) == 1, "feature_enable (18)");
  /* The value 9 lies above the option's maximum of 3. */
  STEP(p->feature_set_option(p->context, "road.pkg", "f", "level", "9") == 0, "a refused value (19)");
  STEP(strcmp(p->last_error(p->context), "Level is outside its allowed range") == 0, "the option check's message (13)");
  STEP(p->feature_set_option(p->context, "road.pkg", "f", "level", "2") == 1, "feature_set_option (19)");
  STEP(strcmp(p->last_error(p->context), "") == 0, "cleared last error (13)");

  STEP(p->feature_issue_count(p->context, "road.pkg", "f") == 1, "one issue: the resource (20)");
  RecompLauncherCModIssue issue;
  /* Non-zero bytes make sure that the texts compared below come from the call. */
  memset(&issue, 0xAB, sizeof issue);
  STEP(p->feature_issue_get(p->context, "road.pkg", "f", 0, &issue) == 1, "feature_issue_get (21)");
  STEP(strcmp(issue.message, "Required: select a file") == 0 && strcmp(issue.resource, "resource:data") == 0,
       "the issue's texts (21)");
  STEP(p->commit(p->context, NULL) == 0, "commit refused while the issue stands (12)");
  STEP(strcmp(p->last_error(p->context), "Resolve the highlighted mod conflicts before Play.") == 0,
       "the commit's refusal (13)");

  STEP(p->feature_resource_set_path(p->context, "road.pkg", "f", "data", resource_path) == 1,
       "feature_resource_set_path (27)");
  STEP(p->feature_issue_count(p->context, "road.pkg", "f") == 0, "no issue left (20)");
  STEP(p->commit(p->context, NULL) == 1, "commit (12)");
  STEP(strcmp(p->last_error(p->context), "") == 0, "no error after the commit (13)");
  return 1;
}
