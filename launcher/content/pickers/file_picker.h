/* The picker front door: a page describes the path it wants in a
 * FilePickerRequest, and the desktop's chooser (a program on PATH) or the
 * launcher's built-in browser answers through the request's continuation,
 * called at most once, with the path or with null when nothing was chosen.
 * A request a pad's press made goes to the browser, which the pad drives.
 * A desktop dialog answers before request_file_picker returns; the
 * browser answers in a later frame. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_CONTENT_FILE_PICKER_H
#define QUILLON_LAUNCHER_CONTENT_FILE_PICKER_H

#include <stdint.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct LauncherModel;

enum FilePickerKind : uint32_t { FILE_PICKER_OPEN = 0, FILE_PICKER_SAVE = 1, FILE_PICKER_FOLDER = 2 };

using FilePickerResult = std::function<void(const char* path)>;

struct FilePickerRequest {
  uint32_t kind = FILE_PICKER_OPEN;
  std::string title;                 /* empty: the kind's default title */
  std::vector<std::string> patterns; /* empty: any file */
  std::string filter_label;
  std::string start_path;            /* the desktop dialogs use it for folders only */
  bool inline_in_wizard = false;     /* the browser is drawn inside the setup wizard */
  FilePickerResult on_result;        /* may be empty */
};

/* Runs the request. When the built-in browser takes it, the patterns and
 * the continuation are moved out of it. The model (may be null) only gives
 * the browser its start candidate. */
void request_file_picker(LauncherModel* model, FilePickerRequest& request);
void request_open_file_picker(LauncherModel* model, const char* title, std::vector<std::string> patterns,
                              const char* filter_label, FilePickerResult on_result);
void request_save_file_picker(LauncherModel* model, const char* title, std::vector<std::string> patterns,
                              const char* filter_label, FilePickerResult on_result);
void request_folder_picker(LauncherModel* model, const char* title, FilePickerResult on_result);

/* The memory-card manager's one pending file selection, which the run loop
 * hands to the platform's card file service. */
struct PendingCardSelection {
  bool pending = false;
  int32_t kind = 0; /* 0 open a card, 1 Save As target, 2 save to import, 3 export target */
  std::filesystem::path path;
  std::function<void(const std::filesystem::path&)> continuation;
};

/* Throws std::runtime_error("A file selection is already pending") while
 * one waits; the pending record then stays as it was. */
void begin_card_file_selection(int32_t kind, const std::filesystem::path& path,
                               std::function<void(const std::filesystem::path&)> continuation);
/* The run loop's take: the record moved out, leaving none pending. */
PendingCardSelection take_card_file_selection();

/* A platform's card file service: given a selection's kind and start path,
 * a path (possibly empty) and an error text (possibly empty). The desktop
 * platform has none. */
struct CardFileAnswer {
  std::filesystem::path path;
  std::string error;
};
using CardFileService = std::function<CardFileAnswer(int32_t kind, const std::filesystem::path& start)>;
extern const char* const kNoCardFileServiceText; /* "No writable card service is available on this platform." */

/* The run loop's answer to a pending selection (false when none is): the
 * record is taken first, so its continuation may begin a new one; without
 * a service the answer is kNoCardFileServiceText. An error text goes to
 * status; otherwise a non-empty path goes to the continuation, whose thrown
 * error's message goes to status. */
bool serve_card_file_selection(const CardFileService& service, const std::function<void(const std::string&)>& status);

#endif
