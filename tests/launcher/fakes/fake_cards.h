// A host memory-card service and a Transfer Pak checker that record what
// they were asked and answer as the test scripts them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "launcher/model/cards_paks.h"

struct FakeCardService {
  std::vector<std::string> log;  // "set 0 path", "create 1 path", ...
  int32_t set_answer = 0, create_answer = 0, open_answer = 0, read_answer = 0, prepare_answer = 0;
  std::string host_message;  // written into the message buffer on refusal
  std::string opened_path = "/cards/opened.mcd";
  std::string default_path = "/cards/default.mcd";
  LauncherCardInfo info{0, 15, 3, "three blocks used"};
  LauncherMemoryCardProvider table{};

  static FakeCardService* self(void* u) { return static_cast<FakeCardService*>(u); }
  static int32_t answer(void* u, int32_t a, char* message, size_t size) {
    // Text goes out only with a non-zero answer and a non-empty host_message; on 0 the caller's
    // buffer keeps what it held.
    if (a != 0 && !self(u)->host_message.empty()) std::snprintf(message, size, "%s", self(u)->host_message.c_str());
    return a;
  }

  explicit FakeCardService(int slots = 2, bool with_optional = true) {
    // Static because the table keeps its address after the constructor returns; instances share
    // it.
    static const int kInfo = 1;
    table.info = &kInfo;
    table.slot_count = slots;
    table.user = this;
    table.set = +[](void* u, int32_t s, const char* p, char* m, size_t n) -> int32_t {
      self(u)->log.push_back("set " + std::to_string(s) + " " + p);
      return answer(u, self(u)->set_answer, m, n);
    };
    table.read_info = +[](void* u, int32_t s, const char* p, LauncherCardInfo* out) -> int32_t {
      self(u)->log.push_back("read " + std::to_string(s) + " " + p);
      *out = self(u)->info;
      // The info is filled in whatever read_answer says, so a caller that ignores the answer still
      // sees plausible numbers.
      return self(u)->read_answer;
    };
    // Without the optional hooks, create, open and prepare_default stay as the table's initialiser
    // left them, which lets a test exercise a host that offers only set and read_info.
    if (!with_optional) return;
    table.create = +[](void* u, int32_t s, const char* p, char* m, size_t n) -> int32_t {
      self(u)->log.push_back("create " + std::to_string(s) + " " + p);
      return answer(u, self(u)->create_answer, m, n);
    };
    table.open = +[](void* u, int32_t s, const char* p, char* out, size_t out_size, char* m, size_t n) -> int32_t {
      self(u)->log.push_back("open " + std::to_string(s) + " " + p);
      // The path is written before the answer is chosen, so a refused open also leaves opened_path
      // in the output buffer.
      std::snprintf(out, out_size, "%s", self(u)->opened_path.c_str());
      return answer(u, self(u)->open_answer, m, n);
    };
    table.prepare_default = +[](void* u, int32_t s, char* out, size_t out_size, char* m, size_t n) -> int32_t {
      self(u)->log.push_back("prepare " + std::to_string(s));
      std::snprintf(out, out_size, "%s", self(u)->default_path.c_str());
      return answer(u, self(u)->prepare_answer, m, n);
    };
  }
};

struct FakePakChecker {
  std::vector<std::string> log;
  std::string refused_cartridge;  // this cartridge path is refused
  std::string refused_save;
  std::string message;
  uint32_t cartridge_problem = 0;
  LauncherPakChecker table{};

  FakePakChecker() {
    table.user = this;
    table.check = +[](void* u, const char* cartridge, const char* save, LauncherTpakInfo* info) -> int32_t {
      auto* f = static_cast<FakePakChecker*>(u);
      f->log.push_back(std::string(cartridge ? cartridge : "(null)") + " " + (save ? save : "(null)"));
      // A null path is never refused; otherwise the match is exact, on the whole string.
      info->cartridge_refused = cartridge && f->refused_cartridge == cartridge;
      info->save_refused = save && f->refused_save == save;
      info->cartridge_problem = f->cartridge_problem;
      std::snprintf(info->message, sizeof info->message, "%s", f->message.c_str());
      // The check itself succeeds even for a refused path; the verdict travels in the info fields.
      return 1;
    };
  }
};
