// libFuzzer target: the Cx4 data-ROM file the user supplies. The input is
// written to a file of this process and checked against the synthesis; the
// chip's words are then either the synthesis or the file's.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/coproc/cx4/cx4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/cx4_datarom_fuzz." + std::to_string(getpid());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  Cx4* c = cx4_create(nullptr, 0, nullptr, 0);
  if (!c) return 0;
  cx4_synthesize_data_rom(c);
  const int used = cx4_check_data_rom_file(c, path.c_str());
  if (used != (size >= 3072)) __builtin_trap();
  for (uint32_t w : c->dataRom)
    if (w > 0xFFFFFF) __builtin_trap();
  cx4_destroy(c);
  std::remove(path.c_str());
  return 0;
}
