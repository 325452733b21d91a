// Unicode forms of text read from packages: a name written decomposed (as
// macOS writes "é", "e" and U+0301) is kept composed, so it is drawn and
// compared as the composed one.
#ifndef MODS_UNICODE_TEXT_H
#define MODS_UNICODE_TEXT_H

#include <string>
#include <string_view>

namespace mods {

// The text in Unicode's composed form (NFC); text that is no UTF-8 as it is.
std::string composed_text(std::string_view text);

// The text composed and case folded, the form searches compare; text that
// is no UTF-8 as it is.
std::string search_folded_text(std::string_view text);

}  // namespace mods

#endif
