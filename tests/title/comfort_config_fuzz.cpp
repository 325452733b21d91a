// libFuzzer target: the input is a config.ini that the comfort rewrite
// rewrites. The first byte picks the row and the choice, the rest is the
// file. The rewrite must succeed and the file must then hold the setting
// line.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seed files there.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "title/comfort.h"

namespace {

std::string g_path;

void spit(const std::string& path, const uint8_t* data, size_t n) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
}

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  const char* seeds[] = {
      "\x07[Graphics]\nRenderer = auto\n[Comfort]\nBattleSpeed = 2x\nDash=On\n[General]\nX = 1\n",
      "\x05[Comfort] ; comment\r\nDash\t= Off\nDashButton = L1 (L)\n",
      "\x00no newline at the end",
  };
  int i = 0;
  for (const char* s : seeds) {
    const size_t n = 1 + std::strlen(s + 1);
    const std::string path = std::string(dir) + "/seed" + std::to_string(i++);
    spit(path, reinterpret_cast<const uint8_t*>(s), n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_path.empty()) {
    char tmpl[] = "/tmp/comfort_fuzz_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_path = std::string(tmpl) + "/config.ini";
    write_seeds();
  }
  if (size == 0) return 0;
  const ComfortRow& row = g_comfort_rows[data[0] % COMFORT_ROW_COUNT];
  const char* label = row.choice_labels[data[0] / COMFORT_ROW_COUNT % row.choice_count];
  spit(g_path, data + 1, size - 1);
  if (comfort_config_write(g_path.c_str(), row.key, label) != 1) std::abort();
  std::ifstream f(g_path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  const std::string out = s.str();
  const std::string setting = std::string(row.key) + " = " + label + "\n";
  if (out.find(setting) == std::string::npos) std::abort();
  return 0;
}
