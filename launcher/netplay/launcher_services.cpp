// The mod status line after a refused provider call, in a file of its own:
// the netplay actions and the lobby windows call it without the pages.
#include "launcher/netplay/launcher_services.h"

#include <string>

#include "host/base/utf8_text.h"
#include "mods/contract/mod_provider.h"

namespace {

// A refusal longer than the line holds: the file it names ("Cannot install
// NAME.snesmod: reason") is shortened in the middle, so the reason stays
// whole.
std::string fitted(const std::string& text, size_t capacity) {
  if (text.size() < capacity) return text;
  size_t end = text.find(".snesmod");
  if (end == std::string::npos) return text;
  end += 8;
  const std::string tail = text.substr(end);
  const char* mark = "\xE2\x80\xA6";  // "…"
  const size_t room = capacity - 1 - 3;
  if (tail.size() + 16 > room) return text;
  const size_t keep = room - tail.size();
  const std::string head = text.substr(0, end);
  const size_t front = utf8_cut_length(head.c_str(), keep / 2);
  size_t back_from = head.size() - (keep - front);
  while (back_from < head.size() && ((unsigned char)head[back_from] & 0xC0) == 0x80) back_from++;
  return head.substr(0, front) + mark + head.substr(back_from) + tail;
}

}  // namespace

void launcher_note_mod_error(LauncherModel* m) {
  if (!m) return;
  const RecompLauncherCModProvider* p = m->mod_provider;
  const char* text = p && p->last_error ? p->last_error(p->context) : nullptr;
  const std::string line = fitted(text && text[0] ? text : "The mod operation failed.", sizeof m->status_line);
  launcher_copy_text(m->status_line, sizeof m->status_line, line.c_str());
}

void launcher_note_mod_result(LauncherModel* m, bool ok) {
  if (!m) return;
  if (ok)
    m->status_line[0] = 0;
  else
    launcher_note_mod_error(m);
}
