/* The host's cartridge library (a table a host may supply; this program's
 * host supplies none): entries of Game Boy cartridges the player can choose
 * for a Transfer Pak and for the own cartridge. */
#ifndef QUILLON_LAUNCHER_CONTENT_CARTRIDGE_PROVIDER_H
#define QUILLON_LAUNCHER_CONTENT_CARTRIDGE_PROVIDER_H

#include <stdint.h>

typedef struct CartridgeProvider {
  void* user;
  int32_t count;
  /* Name (96 bytes), file path (4,096 bytes) and whether the file is
   * verified; nonzero when the entry exists. */
  int32_t (*get)(void* user, int32_t index, char* name, char* path, int32_t* verified);
  /* Nonzero when the file is accepted for the entry. */
  int32_t (*set_cartridge_path)(void* user, int32_t index, const char* path);
  int32_t (*current)(void* user); /* entry index + 1, 0 for none */
  void (*select)(void* user, int32_t entry);
  const char* (*current_save)(void* user);
  void (*set_save_path)(void* user, const char* path);
  int32_t (*cartridges_ready)(void* user);     /* optional */
  const char* (*status)(void* user);           /* optional; also a refusal's reason */
  int32_t (*busy)(void* user);                 /* optional */
  const char* note;
  int32_t transfer_pak;
  const char* (*game_and_save_text)(void* user); /* optional */
} CartridgeProvider;

#endif
