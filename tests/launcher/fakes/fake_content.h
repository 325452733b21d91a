// A save-import provider and a custom-content provider whose answers the
// test scripts, recording every call.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/model/save_import.h"

// Two scripted providers for bringing outside files into the launcher: one for saves, one for
// custom content. Each puts its own address in table.user, and the hooks cast it back to read
// their answers from public fields and append to calls. Tests may change those fields between
// calls, as nothing is cached. Neither object may be copied or moved while its table is in use,
// since the pointer would still lead to the old one.
struct FakeSaveImports {
  SaveImportInfo info{};
  std::vector<LauncherSaveImportFile> files;
  std::vector<std::string> calls;
  std::string error;  // the provider's last error
  int32_t result = 1;
  LauncherSaveImportProvider table{};

  static FakeSaveImports* self(void* u) { return static_cast<FakeSaveImports*>(u); }

  FakeSaveImports() {
    info.available = 1;
    table.user = this;
    table.get = +[](void* u, int32_t image, SaveImportInfo* out) -> int32_t {
      self(u)->calls.push_back("get " + std::to_string(image));
      *out = self(u)->info;
      // Count and pointer are taken from files and override whatever info holds. The pointer
      // borrows the vector's storage, so changing files afterwards can leave the caller's copy
      // stale until the next get.
      out->file_count = (int32_t)self(u)->files.size();
      out->files = self(u)->files.empty() ? nullptr : self(u)->files.data();
      return 1;
    };
    table.import_path = +[](void* u, int32_t image, const char* path) -> int32_t {
      self(u)->calls.push_back("path " + std::to_string(image) + " " + path);
      // Both import hooks return the same result, whether or not the path exists or the id is in
      // files.
      return self(u)->result;
    };
    table.import_file = +[](void* u, int32_t image, int32_t id) -> int32_t {
      self(u)->calls.push_back("file " + std::to_string(image) + " " + std::to_string(id));
      return self(u)->result;
    };
    // The text belongs to error and stays valid only until that string is changed.
    table.last_error = +[](void* u) -> const char* { return self(u)->error.c_str(); };
  }
  // A list-kind source at `path` with these (id, enabled) files.
  void list(const char* path, std::vector<std::pair<int32_t, bool>> entries) {
    info.kind = LAUNCHER_SAVE_IMPORT_LIST;
    std::snprintf(info.path, sizeof info.path, "%s", path);
    // Each call replaces the earlier list instead of adding to it.
    files.clear();
    for (auto [id, enabled] : entries) {
      LauncherSaveImportFile f{};
      f.id = id;
      f.enabled = enabled;
      // The name is made from the id, so the entry {3, true} becomes an enabled file called "Save
      // 3".
      std::snprintf(f.name, sizeof f.name, "Save %d", id);
      files.push_back(f);
    }
  }
};

// Imports do not advance by themselves: start_import records its arguments, and the test moves
// status on to play the next stage. Review questions come from review and choices, and the last
// answers land in submitted.
struct FakeContent {
  LauncherContentImportStatus status{};
  int32_t status_answer = 1;
  std::vector<RecompLauncherCCustomContentReviewField> review;
  int32_t review_count = -1;  // -1: the size of `review`
  std::vector<RecompLauncherCCustomContentType> types;
  std::vector<RecompLauncherCCustomContentItem> installed;
  // The choices of every choice field; empty: one choice "v".
  std::vector<RecompLauncherCCustomContentReviewChoice> choices;
  int32_t start_answer = 1, submit_answer = 1, cancel_answer = 1, open_answer = 1, remove_answer = 1;
  std::string error;
  std::string finished_image;
  std::vector<std::string> calls;
  std::vector<std::string> submitted;  // "key=value" of the last submit
  LauncherContentProvider table{};

  static FakeContent* self(void* u) { return static_cast<FakeContent*>(u); }

  FakeContent() {
    table.user = this;
    table.type_count = +[](void* u) -> int32_t { return (int32_t)self(u)->types.size(); };
    table.type_get = +[](void* u, int32_t i, RecompLauncherCCustomContentType* out) -> int32_t {
      // An index outside the list answers 0 and leaves the output untouched; the installed and
      // review getters follow the same rule.
      if (i < 0 || i >= (int32_t)self(u)->types.size()) return 0;
      *out = self(u)->types[i];
      return 1;
    };
    table.installed_count = +[](void* u) -> int32_t { return (int32_t)self(u)->installed.size(); };
    table.installed_get = +[](void* u, int32_t i, RecompLauncherCCustomContentItem* out) -> int32_t {
      if (i < 0 || i >= (int32_t)self(u)->installed.size()) return 0;
      *out = self(u)->installed[i];
      return 1;
    };
    table.remove = +[](void* u, const RecompLauncherCCustomContentItem* item) -> int32_t {
      // Removal is only recorded. The item stays in installed, so a test that wants it gone from
      // the next listing must erase it there.
      self(u)->calls.push_back(std::string("remove ") + item->id);
      return self(u)->remove_answer;
    };
    table.start_import = +[](void* u, const char* type, const char* path, const char* image,
                             const char* name) -> int32_t {
      // The four parts are joined with bars so one string comparison checks them all. Each pointer
      // must be non-null, as it is appended as a C string.
      self(u)->calls.push_back(std::string("start ") + type + "|" + path + "|" + image + "|" + name);
      return self(u)->start_answer;
    };
    table.import_status = +[](void* u, LauncherContentImportStatus* out) -> int32_t {
      *out = self(u)->status;
      // The status is copied out even when status_answer is 0.
      return self(u)->status_answer;
    };
    table.open_folder = +[](void* u, const char* id) -> int32_t {
      self(u)->calls.push_back(std::string("open ") + id);
      return self(u)->open_answer;
    };
    table.last_error = +[](void* u) -> const char* { return self(u)->error.c_str(); };
    table.review_field_count = +[](void* u) -> int32_t {
      // A review_count of 0 or more overrides the real size, so count and contents can disagree:
      // with review_count 3 and one field in review, the count hook says 3 while index 1 is
      // refused.
      return self(u)->review_count >= 0 ? self(u)->review_count : (int32_t)self(u)->review.size();
    };
    table.review_field_get = +[](void* u, int32_t i, RecompLauncherCCustomContentReviewField* out) -> int32_t {
      if (i < 0 || i >= (int32_t)self(u)->review.size()) return 0;
      *out = self(u)->review[i];
      return 1;
    };
    table.review_choice_get = +[](void* u, const char*, int32_t i, RecompLauncherCCustomContentReviewChoice* out) -> int32_t {
      const auto& choices = self(u)->choices;
      // The field key is ignored, so all fields share one list of choices. While that list is
      // empty, any index yields "v" and the label keeps what the caller had in it.
      if (choices.empty()) {
        std::snprintf(out->value, sizeof out->value, "v");
        return 1;
      }
      if (i < 0 || i >= (int32_t)choices.size()) return 0;
      *out = choices[i];
      return 1;
    };
    table.review_submit = +[](void* u, const RecompLauncherCCustomContentReviewAnswer* a, int32_t n) -> int32_t {
      // Clearing first keeps only the latest submit; one with no answers leaves the list empty. A
      // submit is not added to calls.
      self(u)->submitted.clear();
      for (int i = 0; i < n; ++i) self(u)->submitted.push_back(std::string(a[i].key) + "=" + a[i].value);
      return self(u)->submit_answer;
    };
    table.review_cancel = +[](void* u) -> int32_t { return self(u)->cancel_answer; };
    table.imported_game_image = +[](void* u, char* out, size_t n) -> int32_t {
      std::snprintf(out, n, "%s", self(u)->finished_image.c_str());
      // The buffer is written in both cases, and an empty finished_image is reported as 0, meaning
      // no image.
      return !self(u)->finished_image.empty();
    };
  }
  static RecompLauncherCCustomContentType type(const char* id, bool folder = false, const char* patterns = "") {
    RecompLauncherCCustomContentType t{};
    // The bounded copy cuts an id that is too long for the field and still ends it with a zero;
    // the other builders below do the same.
    std::snprintf(t.id, sizeof t.id, "%s", id);
    std::snprintf(t.patterns, sizeof t.patterns, "%s", patterns);
    t.is_folder = folder;
    return t;
  }
  static RecompLauncherCCustomContentItem item(const char* id, const char* name, bool removable = true) {
    RecompLauncherCCustomContentItem it{};
    std::snprintf(it.id, sizeof it.id, "%s", id);
    std::snprintf(it.name, sizeof it.name, "%s", name);
    it.removable = removable;
    return it;
  }
  static RecompLauncherCCustomContentReviewChoice choice(const char* value, const char* label) {
    RecompLauncherCCustomContentReviewChoice c{};
    std::snprintf(c.value, sizeof c.value, "%s", value);
    std::snprintf(c.label, sizeof c.label, "%s", label);
    return c;
  }
  static RecompLauncherCCustomContentReviewField field(const char* key, int32_t kind = 0, int32_t choices = 0) {
    RecompLauncherCCustomContentReviewField f{};
    std::snprintf(f.key, sizeof f.key, "%s", key);
    // The default is derived from the key so that each field's answer can be told apart: "name"
    // gets "name-default".
    std::snprintf(f.default_value, sizeof f.default_value, "%s-default", key);
    f.kind = kind;
    // This number is independent of the choices vector; a test that walks the choices has to keep
    // the two in step.
    f.choice_count = choices;
    return f;
  }
};
