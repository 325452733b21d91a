// libFuzzer target: the input is a config.ini that the comfort rewrite
// rewrites. The first byte picks the row and the choice, the rest is the
// file. The rewrite must succeed and the file must then hold the setting
// line.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed files there.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/title/title_fuzz_files.h"
#include "title/comfort.h"

namespace {

std::string g_path;

void write_seeds() {
  title_fuzz_seeds({
      "\x07[Graphics]\nRenderer = auto\n[Comfort]\nBattleSpeed = 2x\nDash=On\n[General]\nX = 1\n",
      "\x05[Comfort] ; comment\r\nDash\t= Off\nDashButton = L1 (L)\n",
      "\x00no newline at the end",
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_path.empty()) {
    g_path = title_fuzz_path("comfort_fuzz", "config.ini");
    write_seeds();
  }
  if (size == 0) return 0;
  const ComfortRow& row = g_comfort_rows[data[0] % COMFORT_ROW_COUNT];
  const char* label = row.choice_labels[data[0] / COMFORT_ROW_COUNT % row.choice_count];
  title_fuzz_spit(g_path, data + 1, size - 1);
  if (comfort_config_write(g_path.c_str(), row.key, label) != 1) std::abort();
  std::ifstream f(g_path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  const std::string out = s.str();
  const std::string setting = std::string(row.key) + " = " + label + "\n";
  if (out.find(setting) == std::string::npos) std::abort();
  return 0;
}
