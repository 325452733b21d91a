// libFuzzer target: the input is the network settings file. The fields it
// fills stay within their sizes without line breaks, and writing them and
// reading them back gives the same fields.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "launcher/netplay/network_settings_file.h"

namespace {

// Writes the fuzz input as the settings file, loads it into a zeroed model, checks its fields,
// then saves and loads into a second zeroed model to compare. The settings path is relative, so
// the first call moves the process into a temporary folder with saves/netplay inside, and later
// steps rely on that move. write_seeds adds a sample input only when the environment names a
// folder for it.
void write_seeds() {
  const char* dir = std::getenv("QUILLON_FUZZ_SEED_DIR");
  if (!dir) return;
  if (FILE* f = std::fopen((std::string(dir) + "/settings").c_str(), "wb")) {
    std::fputs("lobby_url=wss://lobby:443\npreferred_ip=10.0.0.2\npreferred_port=7790\n", f);
    std::fclose(f);
  }
}

void check_field(const char* text, size_t capacity) {
  // strnlen stops at the capacity, so a missing NUL is caught before strpbrk could read past the
  // field.
  const size_t n = strnlen(text, capacity);
  if (n >= capacity || std::strpbrk(text, "\r\n")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs before the change of folder, so a relative seed folder still resolves from where the
  // process started.
  static bool seeded = (write_seeds(), true);
  (void)seeded;
  // The file lives under the working folder: a folder of this run's own.
  static std::string dir;
  static bool moved = [] {
    char tmpl[] = "/tmp/launcher_network_settings_fuzz.XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    dir = tmpl;
    std::atexit([] {
      // Innermost first, since rmdir removes only empty folders.
      std::remove((dir + "/" NETWORK_SETTINGS_PATH).c_str());
      rmdir((dir + "/saves/netplay").c_str());
      rmdir((dir + "/saves").c_str());
      rmdir(dir.c_str());
    });
    return chdir(tmpl) == 0 && mkdir("saves", 0755) == 0 && mkdir("saves/netplay", 0755) == 0;
  }();
  if (!moved) return 0;
  FILE* f = std::fopen(NETWORK_SETTINGS_PATH, "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  static LauncherModel* m = static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)));
  static LauncherModel* back = static_cast<LauncherModel*>(std::calloc(1, sizeof(LauncherModel)));
  // The models are reused between inputs, and a load leaves fields without a line alone, so old
  // values would leak into this run.
  std::memset(m, 0, sizeof *m);
  network_settings_load(m);
  check_field(m->lobby_server_address, sizeof m->lobby_server_address);
  check_field(m->host_address_choice, sizeof m->host_address_choice);
  check_field(m->custom_host_address, sizeof m->custom_host_address);
  check_field(m->host_port, sizeof m->host_port);
  // One preferred_ip line fills both fields, and without it both stay empty.
  if (std::strcmp(m->host_address_choice, m->custom_host_address) != 0) std::abort();
  network_settings_save(m);
  std::memset(back, 0, sizeof *back);
  network_settings_load(back);
  if (std::strcmp(m->lobby_server_address, back->lobby_server_address) != 0 ||
      std::strcmp(m->custom_host_address, back->custom_host_address) != 0 ||
      std::strcmp(m->host_port, back->host_port) != 0)
    std::abort();
  return 0;
}
