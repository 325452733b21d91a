// host-test with its launcher's real main screen and a descriptor that
// expects PLAY_E2E_SHA256, so that the test's image is verified and a
// changed copy of it is not.
#include <stdlib.h>

#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"

int main(int argc, char** argv) {
  static GameDescriptor descriptor = host_test_setup();
  descriptor.expected_sha256 = getenv("PLAY_E2E_SHA256");
  return quillon_desktop_entry(&descriptor, argc, argv);
}
