// libFuzzer target: the input is a member's missing-files list as a lobby
// service sends it ("mod/feature" items separated by ';'). Turning it into
// labels never crashes, and no label holds a piece separator.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/netplay/room_snapshot.h"
#include "tests/launcher/fakes/fake_mod_provider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FakeModProvider provider;
  static LauncherModel* model = [] {
    auto* m = static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)));
    m->mod_provider = &provider.table;
    return m;
  }();
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string list(bytes, strnlen(bytes, size));
  const std::string text = netplay_missing_files_text(model, list.c_str());
  if (text.find(';') != std::string::npos) std::abort();
  if (list.find('/') == std::string::npos && !text.empty()) std::abort();  // no item, no label
  return 0;
}
