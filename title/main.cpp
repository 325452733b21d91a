// The program's entry: this title's descriptor goes to the desktop host.
#include "host/base/hangup.h"
#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "title/title.h"
#include "title/title_runtime.h"

int main(int argc, char** argv) {
  closed_output_is_harmless();
  file_size_limit_fails_writes();
  // Wiring only: the machine the host runs and the title's view of it;
  // nothing of the title runs before the host calls it.
  host_runtime_use_machine();
  title_runtime_install();
  return quillon_desktop_entry(&g_title_descriptor, argc, argv);
}
