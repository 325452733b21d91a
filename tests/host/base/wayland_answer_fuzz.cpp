// libFuzzer target: arbitrary bytes as a compositor's answer to the Wayland
// check. The reader never reads past what it was given, decides the same
// for every split of the bytes into reads (what is decided stays decided
// as more arrives), and counts a window's globals only in a whole answer.
//
// With QUILLON_FUZZ_SEED_DIR set, the first call writes seeds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/base/wayland_probe.h"
#include "tests/fuzz_files.h"

namespace {

void put(std::string* out, uint32_t v) { out->append(reinterpret_cast<const char*>(&v), sizeof v); }

void event(std::string* out, uint32_t object, uint32_t opcode, const std::string& args) {
  put(out, object);
  put(out, (uint32_t)((8 + args.size()) << 16) | opcode);
  *out += args;
}

std::string global(uint32_t name, const char* interface) {
  std::string args, text(interface);
  put(&args, name);
  put(&args, (uint32_t)text.size() + 1);
  text.resize((text.size() + 4) & ~(size_t)3, '\0');
  args += text;
  put(&args, 1);
  return args;
}

std::string whole_answer() {
  std::string out, serial;
  event(&out, 2, 0, global(1, "wl_compositor"));
  event(&out, 2, 0, global(2, "wl_shm"));
  put(&serial, 7);
  event(&out, 3, 0, serial);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    const std::string whole = whole_answer();
    fuzz_files::write_seeds({whole, whole.substr(0, 20), "\x07junk!\xff\xfe", whole.substr(0, whole.size() - 12)});
  }
  // An exact copy, so that a read past its end is one the sanitizer sees.
  std::vector<unsigned char> bytes(data, data + size);
  WaylandProbe whole = WAYLAND_SILENT;
  const bool decided = wayland_answer_read(bytes.data(), bytes.size(), &whole);
  if (decided && whole == WAYLAND_NO_SOCKET) std::abort();
  // Each shorter prefix is undecided, or already decided the same way.
  bool before = false;
  for (size_t n = 0; n <= size; n += n < 64 ? 1 : 61) {
    std::vector<unsigned char> part(data, data + n);
    WaylandProbe got = WAYLAND_SILENT;
    const bool now = wayland_answer_read(part.data(), part.size(), &got);
    if (before && !now) std::abort();
    if (now && (!decided || got != whole)) std::abort();
    before = now;
  }
  return 0;
}
