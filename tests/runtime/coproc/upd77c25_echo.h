// The echo program: a uPD77C25 program of nine words that answers every
// 16-bit word the host writes with the word + 1. Written with the test
// assembler (kEchoSource) and kept as its bytes, three a word, low byte
// first (upd77c25_host_test checks that the two agree).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace upd {

inline const std::vector<std::string> kEchoSource = {
    "ld $0000 sr                      ; 0: DR 16 bits wide",
    "op src=drq                       ; 1: ready for a word: RQM = 1",
    "jp jrqm 2                        ; 2: the wait loop, until the host has written",
    "op src=dr dst=a                  ; 3: A = the word",
    "jp call 8                        ; 4",
    "op alu=inc acc=b src=a dst=drq   ; 5: the answer, RQM = 1; B counts the exchanges",
    "jp jrqm 6                        ; 6: until the host has read it",
    "jp jmp 1                         ; 7",
    "rt alu=inc acc=a                 ; 8: A + 1, and back",
};

inline const std::vector<uint8_t> kEchoBytes = {
    0x07, 0x00, 0xC0,  // LD, immediate 0, destination 7
    0x80, 0x00, 0x00,  // OP, source 8
    0x08, 0xC0, 0x97,  // JP, condition $0BE, address 2
    0x91, 0x00, 0x00,  // OP, source 9, destination 1
    0x20, 0x00, 0xA8,  // JP, condition $140, address 8
    0x16, 0x80, 0x09,  // OP, ALU 9, accumulator B, source 1, destination 6
    0x18, 0xC0, 0x97,  // JP, condition $0BE, address 6
    0x04, 0x00, 0xA0,  // JP, condition $100, address 1
    0x00, 0x00, 0x49,  // RT, ALU 9, accumulator A
};

// The program counter of the wait loop.
constexpr uint16_t kEchoWaitLoop = 2;

}  // namespace upd
