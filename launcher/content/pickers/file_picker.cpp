/*
 * Sends a picker request to the desktop dialog or to the built-in browser, and separately passes
 * card file selections to a service. The request helpers pack their arguments into a
 * FilePickerRequest for request_file_picker. A desktop answer runs the continuation before that
 * call returns, while the browser keeps it for later. The card half is a single waiting slot:
 * begin_card_file_selection fills it, and serve_card_file_selection empties it, asks the service
 * and hands on the path or reports the error.
 */
#include "launcher/content/pickers/file_picker.h"

#include <stdexcept>
#include <utility>

#include "launcher/content/pickers/builtin_browser.h"
#include "launcher/content/pickers/native_dialogs.h"
#include "launcher/content/pickers/picker_helpers.h"

namespace {

// The desktop dialog's answer; what a continuation receives points here and
// stays valid until the next desktop dialog. A path as long as the system
// takes (4095 bytes) fits.
char g_desktop_result[4096];
PendingCardSelection g_card_selection;

// A null title or label leaves its field empty, as a std::string cannot be assigned from null. The
// request lives only for this call, so whatever the browser needs later must be moved out of it.
void build_and_run(LauncherModel* model, uint32_t kind, const char* title, std::vector<std::string> patterns,
                   const char* filter_label, FilePickerResult on_result) {
  FilePickerRequest request;
  request.kind = kind;
  if (title) request.title = title;
  request.patterns = std::move(patterns);
  if (filter_label) request.filter_label = filter_label;
  request.on_result = std::move(on_result);
  request_file_picker(model, request);
}

}  // namespace

void request_file_picker(LauncherModel* model, FilePickerRequest& request) {
  if (builtin_file_picker_forced() || !native_picker_available() || picker_press_from_pad()) {
    open_builtin_file_browser(model, request);
    return;
  }
  std::vector<const char*> patterns;
  // The list borrows the request's own strings, so the patterns must not change until the dialog
  // call has returned.
  for (const std::string& p : request.patterns) patterns.push_back(p.c_str());
  const char* const* list = patterns.empty() ? nullptr : patterns.data();
  const int count = (int)patterns.size();
  const char* label = request.filter_label.empty() ? nullptr : request.filter_label.c_str();
  const char* title = request.title.empty() ? nullptr : request.title.c_str();
  int result = -1;
  if (request.kind == FILE_PICKER_OPEN)
    result = pick_open_file_matching(title, list, count, label, g_desktop_result, sizeof g_desktop_result);
  else if (request.kind == FILE_PICKER_SAVE)
    result = pick_save_file(title, list, count, label, g_desktop_result, sizeof g_desktop_result);
  else if (request.kind == FILE_PICKER_FOLDER)
    result = pick_folder_from(title, request.start_path.empty() ? nullptr : request.start_path.c_str(),
                              g_desktop_result, sizeof g_desktop_result);
  // 1 is a chosen path and 0 a dismissal, told to the continuation as null. Other values fall
  // through with the continuation still in the request, so the browser can take it over.
  if (result == 1 || result == 0) {
    if (request.on_result) request.on_result(result == 1 ? g_desktop_result : nullptr);
    return;
  }
  // The program cannot be used: the same request goes to the browser, which
  // now owns the continuation.
  desktop_picker_mark_failed();
  open_builtin_file_browser(model, request);
}

void request_open_file_picker(LauncherModel* model, const char* title, std::vector<std::string> patterns,
                              const char* filter_label, FilePickerResult on_result) {
  build_and_run(model, FILE_PICKER_OPEN, title, std::move(patterns), filter_label, std::move(on_result));
}

void request_save_file_picker(LauncherModel* model, const char* title, std::vector<std::string> patterns,
                              const char* filter_label, FilePickerResult on_result) {
  build_and_run(model, FILE_PICKER_SAVE, title, std::move(patterns), filter_label, std::move(on_result));
}

void request_folder_picker(LauncherModel* model, const char* title, FilePickerResult on_result) {
  build_and_run(model, FILE_PICKER_FOLDER, title, {}, nullptr, std::move(on_result));
}

void begin_card_file_selection(int32_t kind, const std::filesystem::path& path,
                               std::function<void(const std::filesystem::path&)> continuation) {
  // There is one slot, and overwriting it would lose the first continuation, so a second selection
  // has to wait until the first is taken.
  if (g_card_selection.pending) throw std::runtime_error("A file selection is already pending");
  g_card_selection.pending = true;
  g_card_selection.kind = kind;
  g_card_selection.path = path;
  g_card_selection.continuation = std::move(continuation);
}

PendingCardSelection take_card_file_selection() {
  PendingCardSelection taken = std::move(g_card_selection);
  // Moving from the slot need not clear its plain fields; without this reset it could still count
  // as pending.
  g_card_selection = PendingCardSelection{};
  return taken;
}

const char* const kNoCardFileServiceText = "No writable card service is available on this platform.";

bool serve_card_file_selection(const CardFileService& service, const std::function<void(const std::string&)>& status) {
  if (!g_card_selection.pending) return false;
  // The slot is emptied before the service and the continuation run, so the continuation may begin
  // another selection without hitting the pending check.
  PendingCardSelection taken = take_card_file_selection();
  const auto report = [&](const std::string& text) {
    if (status) status(text);
  };
  CardFileAnswer answer;
  if (!service) {
    answer.error = kNoCardFileServiceText;
  } else {
    try {
      answer = service(taken.kind, taken.path);
    } catch (const std::exception& e) {
      // A thrown error becomes the answer's error text, so it is reported the same way as one the
      // service returns.
      answer = CardFileAnswer{{}, e.what()};
    }
  }
  // An error outranks a path. With both empty, the selection ends with no report and no
  // continuation call.
  if (!answer.error.empty()) {
    report(answer.error);
  } else if (!answer.path.empty() && taken.continuation) {
    try {
      taken.continuation(answer.path);
    } catch (const std::exception& e) {
      report(e.what());
    }
  }
  // True means that a selection was taken from the slot, even if it ended in an error.
  return true;
}
