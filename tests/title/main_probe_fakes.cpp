// Stand-ins for the host around the program's entry: the fake host entry
// answers with the status named by its first argument, and 99 when it did
// not get this title's descriptor and the command line unchanged.
#include <stdlib.h>
#include <string.h>

#include "host/loop/host_main.h"
#include "host/loop/host_main_runtime.h"
#include "title/title.h"
#include "title/title_runtime.h"

extern "C" {

void host_runtime_use_machine(void) {}
void title_runtime_install(void) {}

int quillon_desktop_entry(const GameDescriptor* d, int argc, char** argv) {
  if (d != &g_title_descriptor || argc != 3 || strcmp(argv[2], "--probe-tail") != 0) return 99;
  return atoi(argv[1]);
}

}  // extern "C"
