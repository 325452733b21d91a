/* The memory-card manager's core: the host's card-editing service table
 * with its records, the launcher's two card drafts mirroring the service,
 * and the requests the manager's window and file choices send. All card
 * work is the service's; every request refreshes both drafts. Launcher
 * thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_CARD_MANAGER_CORE_H
#define QUILLON_LAUNCHER_PAGES_CARD_MANAGER_CORE_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct LauncherModel;

extern "C" {

/* One request to the service, built per call. */
typedef struct CardManagerRequest {
  int32_t operation;   /* 0 open .. 9 secondary backup folder */
  int32_t slot;        /* card 0 or 1 */
  int32_t target_slot; /* copy */
  uint32_t confirmed;  /* 0 or 1 */
  uint64_t save_index;
  int64_t token;       /* the draft state the request was made against */
  const char* path;    /* empty text when none */
} CardManagerRequest;

#define CARD_MANAGER_ICON_FRAMES 3
#define CARD_MANAGER_ICON_BYTES 1024

/* One save on a card. Its texts are never null (empty when absent). */
typedef struct CardManagerSave {
  const char* file_name;
  const char* title;
  const char* region;
  const char* game_id;
  const char* raw_title; /* Shift-JIS bytes as on the card */
  uint64_t size;
  uint32_t blocks;
  uint32_t icon_frame_count; /* at most 3 */
  uint8_t icon_frames[CARD_MANAGER_ICON_FRAMES][CARD_MANAGER_ICON_BYTES];
} CardManagerSave;

/* The service's view of one card slot. */
typedef struct CardManagerCard {
  const char* path;
  const char* unavailable; /* empty when the card is usable */
  const char* note;
  uint32_t present;
  uint32_t valid;
  uint32_t structure_valid;
  uint32_t writable;
  uint32_t unsaved;
  int32_t free_blocks;  /* of 15 */
  uint32_t used_mask;   /* bit b-1: block b (1..15) in use */
  uint32_t reserved;
  int64_t token;
  uint64_t save_count;
  const CardManagerSave* saves;
} CardManagerCard;

/* The host's card-editing service. */
typedef struct CardManagerService {
  uint32_t version; /* 1 */
  void* (*open)(void);
  void (*close)(void* handle);
  const CardManagerCard* (*card)(void* handle, int32_t index);
  /* 0: failed, with the reason in the zero-filled buffer. */
  int32_t (*run)(void* handle, const CardManagerRequest* request, char* error, size_t error_size);
  const char* (*backup_folder)(void* handle, int32_t which); /* 0 primary, 1 secondary */
} CardManagerService;

}  // extern "C"

static_assert(sizeof(CardManagerRequest) == 40, "the service reads a 40-byte request");
static_assert(offsetof(CardManagerRequest, confirmed) == 12 && offsetof(CardManagerRequest, save_index) == 16 &&
                  offsetof(CardManagerRequest, token) == 24 && offsetof(CardManagerRequest, path) == 32,
              "request layout");
static_assert(sizeof(CardManagerSave) == 3128, "the service hands 3,128-byte save records");
static_assert(offsetof(CardManagerSave, size) == 40 && offsetof(CardManagerSave, blocks) == 48 &&
                  offsetof(CardManagerSave, icon_frame_count) == 52 && offsetof(CardManagerSave, icon_frames) == 56,
              "save layout");
static_assert(offsetof(CardManagerCard, present) == 24 && offsetof(CardManagerCard, free_blocks) == 44 &&
                  offsetof(CardManagerCard, used_mask) == 48 && offsetof(CardManagerCard, token) == 56 &&
                  offsetof(CardManagerCard, save_count) == 64 && offsetof(CardManagerCard, saves) == 72,
              "card layout");

enum CardManagerOperation : int32_t {
  CARD_OP_OPEN = 0,
  CARD_OP_DISCARD = 1,
  CARD_OP_COPY = 2,
  CARD_OP_DELETE = 3,
  CARD_OP_IMPORT = 4,
  CARD_OP_EXPORT = 5,
  CARD_OP_SAVE = 6,
  CARD_OP_SAVE_AS = 7,
  CARD_OP_PRIMARY_BACKUP = 8,
  CARD_OP_SECONDARY_BACKUP = 9,
};

/* Runs one request (a token of -1: the slot's current draft token) and
 * refreshes both drafts. Throws std::runtime_error with the service's
 * reason, or "No card service" when none is open. */
void card_service_run(int32_t operation, int32_t slot, uint64_t save_index, int32_t target_slot,
                      const std::string& path, bool confirmed, int64_t token = -1);

namespace card_manager_ui {

struct CardSaveDraft {
  std::string file_name, title, region, game_id, raw_title;
  uint64_t size = 0;
  std::vector<uint32_t> blocks; /* only its length is used */
  std::vector<std::array<uint8_t, CARD_MANAGER_ICON_BYTES>> icon_frames;
};

struct CardDraft {
  std::filesystem::path path;
  bool read_only = false;
  std::vector<CardSaveDraft> saves;
  std::vector<std::string> notes;
  std::vector<std::string> more_notes; /* emptied on every refresh */
  std::array<bool, 15> block_used{};
  int32_t free_blocks = 0;
  bool valid = false;
  bool structure_valid = false;
  std::string unavailable;
  int32_t selected = -1;
  int64_t token = 0;
  bool present = false;
  bool unsaved = false;
  bool writable = false;
};

enum PendingKind : uint32_t { PENDING_NONE = 0, PENDING_OPEN = 1, PENDING_RELOAD = 2, PENDING_CLOSE = 3,
                              PENDING_CLOSE_QUIT = 4 };

struct State {
  struct {
    bool requested = false, popup_opened = false;
    int32_t slot = 0;
    int64_t save_index = 0;
    int64_t token = 0;
    std::string file_name, title;
  } delete_confirm;
  struct {
    bool requested = false, popup_opened = false;
    int32_t slot = 0;
    int64_t token = 0;
    std::filesystem::path target;
  } save_confirm;
  struct {
    uint32_t kind = PENDING_NONE;
    int32_t slot = 0;
    std::filesystem::path path;
    std::function<void()> continuation;
    bool prompt_opened = false;
  } pending;
  std::string status;
  int32_t details_slot = 0;
  bool closed_for_quit = false;
  bool details_open = false;
  bool open = false;
  CardDraft cards[2];
  void* handle = nullptr;
  const CardManagerService* service = nullptr;
};

/* The one process-wide manager record. */
State& state();

/* Closes the service and returns the whole record to its defaults. */
void reset();
/* Advances the pending request (close, open or reload). */
void run_pending();
/* A close (PENDING_CLOSE) or quit (PENDING_CLOSE_QUIT) from its start:
 * each unsaved draft is asked about first. */
void run_pending_close(uint32_t kind);
/* Operation 6 (empty path) or 7, confirmed; false with the reason in the
 * status text. */
bool save_card(int32_t slot, const std::filesystem::path& path);
/* Copies the slot's selected save into the other draft, first asking for
 * the other card when none is loaded there. */
void copy_selected(LauncherModel* model, int32_t slot);
/* Arms the delete confirmation for the slot's selected save. */
void request_delete(int32_t slot);
/* The manager's file choices; their completions run the matching request. */
void request_open(int32_t slot, std::function<void()> continuation);
void request_export(int32_t slot);
void request_import(int32_t slot);
/* "Save As and Continue": the chosen target saves the slot, then the
 * pending request goes on. */
void request_save_as_and_continue(int32_t slot);
/* The completion of a backup-folder choice (0 primary, 1 secondary). */
std::function<void(const std::filesystem::path&)> backup_folder_completion(int32_t which);

/* The run loop's calls. A draft with unsaved changes is work a quit must
 * not lose. */
bool has_pending_work();
/* A quit while such work waits: a close-for-quit request, run at once. */
void run_pending(LauncherModel* model);
/* Whether the manager closed for a quit (the run loop asks after the
 * frame, once it has answered a waiting card file choice). */
bool close_confirmed();

}  // namespace card_manager_ui

#endif
