// A small GSU assembler for tests: one mnemonic a line, prefixes included
// ("alt1", "to r3", "iwt r1,#$1234"). Unknown text fails the test.
#ifndef QUILLON_TESTS_GSU_ASM_H
#define QUILLON_TESTS_GSU_ASM_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<uint8_t> gsu_asm(const std::vector<std::string>& lines) {
  std::vector<uint8_t> out;
  auto reg = [](const std::string& t) { return (uint8_t)std::strtoul(t.c_str() + 1, nullptr, 10) & 15; };
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string m, arg;
    in >> m;
    std::getline(in, arg);
    arg.erase(0, arg.find_first_not_of(' '));
    if (m == "stop") out.push_back(0x00);
    else if (m == "nop") out.push_back(0x01);
    else if (m == "cache") out.push_back(0x02);
    else if (m == "alt1") out.push_back(0x3D);
    else if (m == "alt2") out.push_back(0x3E);
    else if (m == "alt3") out.push_back(0x3F);
    else if (m == "to" || m == "move") out.push_back(0x10 | reg(arg));
    else if (m == "with") out.push_back(0x20 | reg(arg));
    else if (m == "from") out.push_back(0xB0 | reg(arg));
    else if (m == "iwt") {
      const size_t hash = arg.find("#$");
      const unsigned v = (unsigned)std::strtoul(arg.c_str() + hash + 2, nullptr, 16);
      out.push_back(0xF0 | reg(arg));
      out.push_back((uint8_t)v);
      out.push_back((uint8_t)(v >> 8));
    } else {
      ADD_FAILURE() << "gsu_asm: unknown line \"" << line << "\"";
    }
  }
  return out;
}

#endif
