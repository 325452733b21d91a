/*
 * Chooses the setup window's texts and bar value from plain arguments. Text height comes from a
 * callback, so the status cut needs no drawing library. Null and empty strings count alike as not
 * given.
 */
#include "launcher/netplay/setup_progress_text.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kStatusLimit = 259;
const char kEllipsis[] = "\xE2\x80\xA6";

bool given(const char* s) { return s && s[0]; }

}  // namespace

// The result is one of the arguments or a literal, never a copy, so it lives only as long as the
// argument does.
const char* setup_progress_heading(const char* job_title, const char* setup_label) {
  if (given(job_title)) return job_title;
  return given(setup_label) ? setup_label : "Setup";
}

const char* setup_progress_status(const char* status) { return given(status) ? status : "Working\xE2\x80\xA6"; }

bool setup_status_warns(const char* status) {
  if (!given(status)) return false;
  return std::strncmp(status, "WARNING", 7) == 0 || std::strstr(status, "Do not close") ||
         std::strstr(status, "DO NOT");
}

float setup_progress_value(float first, float second) { return second >= 0.0f ? second : first; }

std::string setup_status_cut(const char* text, float wrap_width, float limit_height, const TextHeightFn& height) {
  const std::string whole(text ? text : "", text ? strnlen(text, kStatusLimit) : 0);
  if (height(whole.data(), whole.data() + whole.size(), wrap_width) <= limit_height) return whole;
  // The byte lengths that end on a whole character (a continuation byte
  // never starts one); the bisection runs over these.
  std::vector<size_t> ends;
  // For "aé", bytes 61 C3 A9, the ends are 0, 1 and 3; 2 would split the é.
  for (size_t n = 0; n <= whole.size(); ++n)
    if (n == whole.size() || (static_cast<unsigned char>(whole[n]) & 0xC0) != 0x80) ends.push_back(n);
  // Measured with the ellipsis attached, since that can itself push the text onto another line.
  auto fits = [&](size_t n) {
    const std::string s = whole.substr(0, n) + kEllipsis;
    return height(s.data(), s.data() + s.size(), wrap_width) <= limit_height;
  };
  size_t lo = 0, hi = ends.size() - 1;  // ends[lo] fits (the empty prefix is taken even when it does not)
  while (lo < hi) {
    // Rounded up so that lo advances: with lo 0 and hi 1, rounding down would test 0 for ever.
    const size_t mid = (lo + hi + 1) / 2;
    if (fits(ends[mid])) lo = mid;
    else hi = mid - 1;
  }
  return whole.substr(0, ends[lo]) + kEllipsis;
}
