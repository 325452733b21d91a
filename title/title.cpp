/*
 * Loads the comfort settings before the screen set-up, and answers 0 from both picture hooks to
 * decline them.
 */
#include "title/title.h"

#include "title/comfort.h"
#include "title/screen.h"

extern "C" {

void title_on_start(void) {
  comfort_settings_load();
  screen_setup();
}

int title_compose_picture(struct ComposeRequest* request) {
  (void)request;
  return 0;
}

int title_compose_in_between(struct InBetweenRequest* request) {
  (void)request;
  return 0;
}

}  // extern "C"
