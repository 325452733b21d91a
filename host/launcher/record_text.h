/* Bounded copies into the fixed text fields of the provider records. */
#ifndef QUILLON_LAUNCHER_HOST_RECORD_TEXT_H
#define QUILLON_LAUNCHER_HOST_RECORD_TEXT_H

#include <cstdio>
#include <cstring>

namespace launcher_host {

// Cuts at the field's size and always terminates; null gives an empty text.
template <size_t N>
void put_text(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text ? text : "");
}

inline bool same_text(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace launcher_host

#endif
