// host-test: the desktop host with a title-independent descriptor and game
// operations that run the beam frame driver, so any LoROM test image boots
// and can be captured headlessly.
#include "host/base/hangup.h"
#include "host/loop/host_main.h"
#include "host/loop/host_test_setup.h"

int main(int argc, char** argv) {
  closed_output_is_harmless();
  file_size_limit_fails_writes();
  static const GameDescriptor descriptor = host_test_setup();
  return quillon_desktop_entry(&descriptor, argc, argv);
}
