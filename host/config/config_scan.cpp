#include "host/config/config_scan.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/base/text_util.h"
#include "runtime/file/user_file.h"

namespace {

// A NUL byte would end the text early and hide every later line: the line
// holding one is warned about and read as a comment, and reading goes on.
// A carriage return not followed by a line feed ends a line too, so a file
// saved with CR-only line ends is read by its lines.
void clean_lines(const char* path, char* buf, size_t size, bool quiet) {
  size_t start = 0;
  int line_no = 1;
  bool warned = false;
  for (size_t i = 0; i < size; ++i) {
    if (lone_carriage_return(buf, size, i)) buf[i] = '\n';
    if (buf[i] == '\n') {
      start = i + 1;
      ++line_no;
      warned = false;
    } else if (buf[i] == 0) {
      if (!warned && !quiet) std::fprintf(stderr, "%s:%d: NUL byte in the line; line ignored\n", path, line_no);
      warned = true;
      buf[i] = ' ';
      buf[start] = '#';
    }
  }
}

// The files being read, outermost first, and the includes read since the
// outermost began: a file that includes itself (directly or through
// others) or a chain that includes the same files over and over would
// otherwise be read again for every path through the tree, up to 10 levels
// deep, which is without end in practice.
struct OpenFile {
  dev_t dev;
  ino_t ino;
};
std::vector<OpenFile> g_reading;
int g_includes_read = 0;
constexpr int kMaxIncludesPerRead = 100;

void scan_text(const char* path, char* buf, int depth, const ConfigScanner& s);

bool scan_file(const char* path, int depth, const ConfigScanner& s) {
  if (depth > 10) return false;
  // A file a write would not reach through a link is not read through it
  // either (root's run through a user's link to a file of root's).
  if (const UserFileStatus links = user_file_links(path); links != USER_FILE_OK) {
    if (!s.quiet)
      std::fprintf(stderr, "%s: %s; its settings are not read, and it is left as it is\n", path,
                   user_file_status_text(links, 0));
    return true;
  }
  struct stat st;
  if (g_reading.empty()) g_includes_read = 0;
  if (!g_reading.empty()) {
    if (++g_includes_read > kMaxIncludesPerRead) return false;
    if (stat(path, &st) != 0) return false;
    for (const OpenFile& f : g_reading)
      if (f.dev == st.st_dev && f.ino == st.st_ino) return false;
  } else if (stat(path, &st) != 0) {
    st.st_dev = 0;
    st.st_ino = 0;
  }
  // Read by the walk its rewrite takes: a link swapped in after the look
  // above is not read through either.
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  const UserFileStatus read = user_file_read_for_write(path, SIZE_MAX - 1, &bytes, &length, nullptr);
  char* buf = (char*)bytes;
  const size_t size = (size_t)length;
  if (!buf) {
    // A file that is there and cannot be read is not replaced by a save of
    // what was not read.
    const int err = errno;
    struct stat there;
    if (read == USER_FILE_SYSTEM_ERROR && err != ENOENT && stat(path, &there) == 0 && S_ISREG(there.st_mode))
      user_file_refuse(path, std::strerror(err));
    return false;
  }
  // Read as nothing, it would be rewritten as nothing but the changes.
  if (const char* why = unread_encoding(buf, size)) {
    if (!user_file_refusal(path) && !s.quiet)
      std::fprintf(stderr, "%s: %s; its settings are not read, and it is left as it is\n", path, why);
    user_file_refuse(path, why);
    std::free(buf);
    return true;
  }
  user_file_accept(path);
  g_reading.push_back({st.st_dev, st.st_ino});
  struct Free {
    char* p;
    ~Free() {
      std::free(p);
      g_reading.pop_back();
    }
  } release{buf};
  const size_t bom = utf8_bom_length(buf, size);
  clean_lines(path, buf + bom, size - bom, s.quiet);
  scan_text(path, buf + bom, depth, s);
  return true;
}

void scan_text(const char* path, char* buf, int depth, const ConfigScanner& s) {
  char* cursor = buf;
  // This file's own section: an include starts outside any, and the
  // includer's goes on after it.
  std::string header;
  bool in_section = false;
  int line_no = 0;
  while (cursor) {
    char* line = next_config_line(&cursor);
    ++line_no;
    if (!line || !line[0]) continue;
    if (line[0] == '[') {
      in_section = true;
      header = line;
      if (s.header) s.header(s.user, path, line_no, line);
      continue;
    }
    if (const char* inc = skip_literal_prefix(line, "!include ")) {
      std::string rest(inc);
      char* rc = rest.data();
      char* name = next_token(&rc);
      char* full = path_beside_file(path, name ? name : "");
      if (!scan_file(full, depth + 1, s) && !s.quiet) std::fprintf(stderr, "Warning: Unable to read %s\n", full);
      std::free(full);
      continue;
    }
    if (!in_section) {
      if (!s.quiet) std::fprintf(stderr, "%s:%d: Expecting [section]\n", path, line_no);
      continue;
    }
    char* value = split_key_value(line);
    if (!value) {
      if (!s.quiet) std::fprintf(stderr, "%s:%d: Expecting 'key=value'\n", path, line_no);
      continue;
    }
    if (s.key) s.key(s.user, path, line_no, header.c_str(), line, value);
  }
}

}  // namespace

extern "C" bool config_scan_file(const char* path, int depth, const ConfigScanner* scanner) {
  return path && scanner && scan_file(path, depth, *scanner);
}

extern "C" void config_scan_text(const char* path, char* text, const ConfigScanner* scanner) {
  if (text && scanner) scan_text(path ? path : "", text, 0, *scanner);
}
