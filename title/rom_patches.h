/* Load-time adjustments of the game image in memory (softer flashes, calmer
 * shakes) and the idle polls declared to the interpreter bridge. Every place
 * is checked against the expected bytes of the supported release first. */
#ifndef QUILLON_TITLE_ROM_PATCHES_H
#define QUILLON_TITLE_ROM_PATCHES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ROM_IDLE_POLL_COUNT 7

/* The expected bytes of the unpatched image; a null table (or a negative
 * byte) is unknown and fails its check. */
typedef struct RomExpected {
  const uint8_t* idle_poll[ROM_IDLE_POLL_COUNT]; /* 3 or 2 bytes each, as the table says */
  const uint8_t* attack_flash;                   /* 10 bytes at $02:F6E3 */
  const uint8_t* battle_start_flash;             /* 10 bytes at $02:DA4D */
  const uint8_t* enemy_flash;                    /* 20 bytes at $02:A278 */
  const uint8_t* map_shake;                      /* 25 bytes at $01:B4F7 */
  int quake_byte;                                /* the byte at $02:F749 */
  const uint8_t* quake_code;                     /* 9 bytes at $02:F77F */
} RomExpected;

typedef struct RomIdlePoll {
  uint32_t address;
  int compared;
} RomIdlePoll;
extern const RomIdlePoll g_rom_idle_polls[ROM_IDLE_POLL_COUNT];

#define ROM_ATTACK_FLASH_AT 0x02F6E3u
#define ROM_BATTLE_START_FLASH_AT 0x02DA4Du
#define ROM_ENEMY_FLASH_AT 0x02A278u
#define ROM_MAP_SHAKE_AT 0x01B4F7u
#define ROM_QUAKE_BYTE_AT 0x02F749u
#define ROM_QUAKE_CODE_AT 0x02F77Fu

/* The tables in use (null: the build's own, from its build inputs). */
void rom_expected_set(const RomExpected* expected);
/* The build's tables, parsed from the generated header. */
const RomExpected* rom_expected_build(void);

/* Hexadecimal text (spaces allowed) into bytes: the count, or -1 when the text
 * is not whole bytes or does not fit. */
int rom_hex_parse(const char* text, uint8_t* out, size_t capacity);

/* Forgets the unpatched values kept from the previous image. */
void rom_patches_forget(void);

/* The after-load hook: idle polls, then the five adjustments. */
void title_after_load(void);
/* The five adjustments again, as the live comfort settings now say. */
void rom_patches_apply(void);

void rom_idle_polls_declare(void);
void patch_attack_flash(void);
void patch_battle_start_flash(void);
void patch_enemy_flash(void);
void patch_map_shake(void);
void patch_quake_shake(void);

#ifdef __cplusplus
}
#endif

#endif
