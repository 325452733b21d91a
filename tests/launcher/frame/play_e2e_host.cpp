// host-test with its launcher's real main screen and a descriptor that
// expects PLAY_E2E_SHA256, so that the test's image is verified and a
// changed copy of it is not. With PLAY_E2E_MEDIA set, the game panel's
// media details (status, file, verdict) are printed at the first frame.
#include <stdio.h>
#include <stdlib.h>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"
#include "launcher/model/identity.h"
#include "launcher/ui/entry_points.h"

namespace {

void print_media(void*, LauncherModel* model, LauncherWindow*, int stage) {
  static bool printed = false;
  if (stage != 1 || printed || !model) return;
  printed = true;
  char details[4096];
  launcher_format_media_details(model, details, sizeof details);
  fprintf(stderr, "play host: media details\n%splay host: end of media details\n", details);
}

}  // namespace

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  descriptor.expected_sha256 = getenv("PLAY_E2E_SHA256");
  if (getenv("PLAY_E2E_MEDIA")) launcher_set_frame_hook(print_media, nullptr);
  return quillon_desktop_entry(&descriptor, argc, argv);
}
