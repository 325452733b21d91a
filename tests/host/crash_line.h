// The crash report that a crash's line names.
#pragma once

#include <string>

// The path after "Crash report: " up to its ". ", empty without one.
inline std::string crash_line_report(const std::string& err) {
  const std::string lead = "Crash report: ";
  const size_t at = err.find(lead);
  if (at == std::string::npos) return {};
  const size_t end = err.find(". ", at);
  return end == std::string::npos ? std::string() : err.substr(at + lead.size(), end - at - lead.size());
}
