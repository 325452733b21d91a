// The two programs as the save tests run them, each with the folder it keeps
// a.sfc's saves in, and a message line's text compared without its blanks.
#pragma once

#include <algorithm>
#include <string>

struct SavingProgram {
  const char* exe;
  const char* folder;  // where its saves of a.sfc go
};
inline const SavingProgram kSavingPrograms[] = {{HOST_TEST_EXE, "saves/a"}, {VORNHOLLOW_EXE, "saves"}};

// Without the blanks: a long line wraps at any of them.
inline std::string blankless(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}
