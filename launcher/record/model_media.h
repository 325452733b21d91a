/* Media and identity in the launcher's records: the host's image readers,
 * disc identity and disc rows, known dumps, the images of a title that needs
 * several, the identification verdicts and the start options. */
#ifndef QUILLON_LAUNCHER_RECORD_MEDIA_H
#define QUILLON_LAUNCHER_RECORD_MEDIA_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Texts and lists in both records are borrowed: they stay valid while the
 * launcher is open. Hooks are plain function pointers. Both records are
 * zero-filled before they are filled, copied and compared whole, so they
 * carry explicit padding and no hidden bytes. */
#define LAUNCHER_ASSIST_CONTROLS 16
#define LAUNCHER_TEXT_PATH 512

typedef int32_t (*LauncherDescribeImageFn)(void* user, const uint8_t* data, size_t size, char* out, size_t out_size);
typedef int32_t (*LauncherReadImageFn)(void* user, const char* path, uint8_t** data, size_t* size, char* error,
                                       size_t error_size);
typedef void (*LauncherFreeImageFn)(void* user, uint8_t* data);
/* (user, file size, reason, its size) -> non-zero when the host's game could
 * take a file of that size; else reason says why. */
typedef int32_t (*LauncherImageSizeFn)(void* user, uint64_t size, char* reason, size_t reason_size);
/* (user, current image, SBI path, out image path, its size, error, its size)
 * -> non-zero when the out path is the image to set instead. */
typedef int32_t (*LauncherSbiFn)(void* user, const char* image_path, const char* sbi_path, char* out,
                                 size_t out_size, char* error, size_t error_size);
/* (user, verified path or null) -> 0 when the host could not take it. */
typedef int32_t (*LauncherImageAcceptedFn)(void* user, const char* path);

/* What a host's disc-identity hook reads from the chosen disc. */
typedef struct LauncherDiscIdentity {
  char serial[16];
  char region[8];
  int32_t serial_found;
  int32_t verdict; /* 0 not recognised, 1 verified, 2 with warnings, 3 failed */
  int32_t word;
  int32_t confirmed;
  char disc_hash[65];
  char note[160];
  uint8_t pad0[3];
  int32_t further_word;
  int32_t close_launcher; /* the host asks the launcher to quit */
  int32_t serial_state; /* 2 = serial mismatch */
  char expected_serial[96];
} LauncherDiscIdentity;

/* One disc of the host's disc set; number 0 or less: the slot's position + 1. */
typedef struct LauncherDiscRow {
  int32_t number;
  const char* label;
  const char* default_path;
} LauncherDiscRow;

/* One image dump the host knows for the title. */
typedef struct LauncherKnownDump {
  const char* name;
  const char* sha256; /* hex texts */
  const char* sha1;
  const char* crc32;
  uint32_t supported;
  uint8_t reserved[4];
  const char* note;
} LauncherKnownDump;

/* One image of a title that needs several, as the host's provider fills it. */
typedef struct GameImageEntry {
  char name[128];
  char path[1024];
  char message[256];
  char further_text[1024];
  uint32_t required;
  uint32_t primary;
  int32_t state; /* 1 usable, 2 failed; 3 and above: not a valid entry */
  /* The image's own chooser filter; none: the system's. */
  const char* const* patterns;
  int32_t pattern_count;
  const char* filter_label;
} GameImageEntry;

/* The host's list of game images (titles that need several). get and set
 * answer non-zero on success. */
typedef struct LauncherGameImageProvider {
  void* user;
  int32_t (*count)(void* user);
  int32_t (*get)(void* user, int32_t index, GameImageEntry* entry);
  int32_t (*set)(void* user, int32_t index, const char* path);
  const char* (*last_error)(void* user);
} LauncherGameImageProvider;

#define LAUNCHER_IMAGE_PATH 4096
#define LAUNCHER_MEDIA_ERROR 640
#define LAUNCHER_DISC_SLOTS 8

/* Verdicts of game image identification. */
typedef enum LauncherImageVerdict {
  LAUNCHER_IMAGE_NONE = 0,
  LAUNCHER_IMAGE_VERIFIED = 1,
  LAUNCHER_IMAGE_NOT_VERIFIED = 2,
  LAUNCHER_IMAGE_WRONG = 3,
  LAUNCHER_IMAGE_NOT_RECOGNIZED = 4,
  LAUNCHER_IMAGE_ARCHIVE = 5,
  LAUNCHER_IMAGE_UNREADABLE = 6
} LauncherImageVerdict;

#define LAUNCHER_START_OPTIONS 48
#define LAUNCHER_PAK_PORTS 4

/* One start option of a system with a start-option browser. */
typedef struct StartOption {
  int32_t kind; /* 1 save-state slot, 2 replay file */
  int32_t slot; /* 0..11; -1 for a replay */
  int32_t disc; /* disc number of a multi-disc state, else 0 */
  int32_t build_match; /* 0 unknown, 1 this build, 2 another build */
  int32_t power_on; /* a replay that begins at power-on */
  int32_t frame_count;
  int64_t modified; /* seconds since the epoch */
  char label[96];
  char path[LAUNCHER_TEXT_PATH];
  char thumbnail_path[LAUNCHER_TEXT_PATH];
  uint32_t thumbnail_offset; /* first pixel byte; 0 = no thumbnail */
  uint32_t thumbnail_width;
  uint32_t thumbnail_height;
  uint8_t reserved[4];
} StartOption;

#ifdef __cplusplus
}
#endif

#endif
