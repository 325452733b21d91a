/* Game variants: the registry of the title's builtin variants and the mod
 * packages' variants, the image a package variant runs (source, copier
 * header, digests, patch, module match), selection with one of three save
 * profiles (each its own save folder), and the remembered selection. */
#ifndef QUILLON_REPLAY_VARIANTS_H
#define QUILLON_REPLAY_VARIANTS_H

#include <stddef.h>
#include <stdint.h>

#include "replay/contract/replay.h"

#ifdef __cplusplus
extern "C" {
#endif

struct ProgramModule;
struct GameOps;

#define VARIANT_REGISTRY_SIZE 32
#define VARIANT_MODULE_OPS_SIZE 16

typedef struct GameVariant {
  char id[64];
  char display_name[64];
  char module[64];
  char save_namespace[64];
  char selector_group[64];
  int32_t selector_order;
  uint32_t has_selector_wram;
  uint32_t selector_address; /* work-RAM offset, 0..0x1FFFF */
  uint8_t selector_value;
  char package[64];
  char feature[64];
  char source_rom[64]; /* empty: the launched image is the source */
  uint8_t source_sha256[32];
  uint32_t has_source_sha256;
  char patch_path[1024]; /* empty: no patch */
  uint8_t target_sha256[32];
  uint32_t has_target_sha256;
  BootPolicy boot_policy;
  /* Kept by the registry. */
  uint32_t builtin;
  int32_t available;
  char status[160];
  const struct ProgramModule* program_module; /* not owned */
} GameVariant;

GameVariant* variant_register_builtin(const char* id, const char* display_name, const char* module,
                                      const char* selector_group, int32_t selector_order, uint32_t has_selector_wram,
                                      uint32_t selector_address, uint8_t selector_value);
GameVariant* variant_register_package(const GameVariant* declared);
void variant_remove_packages(void);
uint32_t variant_count(void);
GameVariant* variant_at(uint32_t index);
GameVariant* variant_find(const char* id);
GameVariant* variant_active(void);
int32_t variant_profile(void);

void variant_register_module_ops(const char* module, const struct GameOps* ops);
const struct GameOps* variant_game_ops(const GameVariant* variant);

/* 1 when the package variant can run; the reason stays in `status`. With
 * out_image the caller receives the built image (heap, caller frees). */
int32_t variant_prepare_image(GameVariant* variant, const uint8_t* rom, size_t rom_size, uint8_t** out_image,
                              size_t* out_size);
void variant_check_all(const uint8_t* rom, size_t rom_size);

/* The save root as first seen (at most 255 characters), kept from then on. */
const char* variant_save_root(void);
void variant_save_folder(const GameVariant* variant, int32_t profile, const char* root, char* buffer, size_t size);
int32_t variant_read_last_selection(const char* root, char* id_buffer, size_t id_size, int32_t* out_profile);
int32_t variant_write_last_selection(const char* root, const GameVariant* variant, int32_t profile);

int32_t variant_select(const char* id, int32_t profile, const uint8_t* rom, size_t rom_size, uint8_t** out_image,
                       size_t* out_size, int32_t* out_owned, char* error, size_t error_size);

/* What selection and preparation call outside this module; tests put
 * recording fakes in (null restores the real ones). */
typedef struct VariantEffects {
  void (*module_activate)(const struct ProgramModule* module);
  void (*set_boot_policy)(const BootPolicy* policy);
  void (*run_reset)(void);
  void (*attach_ops)(const struct GameOps* ops);
  const struct GameOps* (*shared_ops)(const char* variant_id);
  void (*save_folder_set_active)(const char* folder);
  void (*save_folders_create)(void);
  const char* (*save_folder_active)(void);
  int32_t (*feature_enabled)(const char* package_id, const char* feature_id);
  int32_t (*resource_path)(const char* package_id, const char* feature_id, const char* resource_id, char* out,
                           uint32_t size);
} VariantEffects;
void variant_effects_set_for_test(const VariantEffects* effects);
/* Empties the registry, the module rows, the active selection and the save
 * root (tests only). */
void variant_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif
