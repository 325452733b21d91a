// libFuzzer target: what a dialog program prints, and pattern lists as a
// mod or a host may give them. The input's first byte sizes the buffers;
// the rest is the program's output, and its lines are the patterns. The
// answer is the whole first line or nothing; every text stays terminated
// inside its buffer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/native_dialogs.h"

namespace {

void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  const std::string seeds[] = {std::string("\x20/games/a.sfc\r\n/second\n", 24),
                               std::string("\x08*.sfc\n*.SFC\n*\n*.*\n\nkeys.bin\n", 30)};
  for (size_t i = 0; i < 2; ++i)
    if (FILE* f = std::fopen((std::string(dir) + "/seed" + std::to_string(i)).c_str(), "wb")) {
      std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
      std::fclose(f);
    }
}

void check_terminated(const char* text, size_t size) {
  if (!std::memchr(text, 0, size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  if (size == 0) return 0;
  const size_t cap = 1 + data[0] % 64;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const size_t n = size - 1;

  std::vector<char> out(cap, 'x');
  const int r = read_picker_output(text, n, (data[0] & 0x80) != 0, out.data(), cap);
  check_terminated(out.data(), cap);
  if (r == 1 && (std::strlen(out.data()) == 0 || std::memcmp(out.data(), text, std::strlen(out.data())) != 0))
    std::abort();
  if (r == 1 && std::strlen(out.data()) >= cap) std::abort();
  if (r != 1 && out[0] != 0) std::abort();

  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current.push_back(text[i]);
    }
  }
  lines.push_back(current);
  std::vector<const char*> patterns;
  for (const std::string& l : lines) patterns.push_back(l.c_str());
  std::vector<char> joined(cap), described(cap);
  join_filter_patterns(joined.data(), cap, patterns.data(), (int)patterns.size());
  describe_file_filters(patterns.data(), (int)patterns.size(), described.data(), cap);
  check_terminated(joined.data(), cap);
  check_terminated(described.data(), cap);
  browser_name_matches(lines, std::string("/games/") + (lines.empty() ? "" : lines[0]));
  return 0;
}
