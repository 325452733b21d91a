/* A name as the launcher draws it: bytes that are no UTF-8 as U+FFFD, a
 * decomposed letter composed, a right-to-left run in reading order, colour
 * emoji, and a letter no face draws or a control character as its code
 * point ("<U+AC8C>", "<U+0009>"), so two different names never look alike. Call within a frame (the current
 * font answers which letters it has). */
#ifndef QUILLON_LAUNCHER_TEXT_SHOWN_NAME_H
#define QUILLON_LAUNCHER_TEXT_SHOWN_NAME_H

#include <string>

std::string qvx_shown_name(const char* bytes);
/* A shown name cut to width pixels in the current font: whole when it
 * fits, else its start and its end between letters around "…", the end
 * (where names of one series differ) kept longer. */
std::string qvx_fit_shown_name(const std::string& shown, float width);

#endif
