// Stands for the rebuilt executable: records how it was started and the
// image it finds in rom.cfg, read beside itself as the host reads it.
#include <cstdio>
#include <cstdlib>

#include "host/base/rom_id.h"

int main(int argc, char** argv) {
  const char* record = std::getenv("QUILLON_TEST_STUB_RECORD");
  if (!record) return 2;
  FILE* f = std::fopen(record, "w");
  if (!f) return 2;
  std::fprintf(f, "argc=%d\n", argc);
  for (int i = 0; i < argc; i++) std::fprintf(f, "argv[%d]=%s\n", i, argv[i]);
  const char* marker = std::getenv("QUILLON_TEST_STUB_MARKER");
  std::fprintf(f, "marker=%s\n", marker ? marker : "");
  char rom[1024];
  std::fprintf(f, "rom=%s\n", rom_cfg_read(rom, sizeof rom) ? rom : "");
  return std::fclose(f) == 0 ? 0 : 2;
}
