#include "runtime/audio/ipl.h"

/* The boot program, written for this runtime. Protocol with the CPU:
 *   - ready: it shows $AA in port 0 and $BB in port 1;
 *   - a command is port 0 = $CC (first) or any value that is neither the
 *     next data index nor the value last seen, with the destination in
 *     ports 2-3; the command value is echoed in port 0;
 *   - with port 1 non-zero a block follows: each byte comes in port 1 with
 *     its index (0, 1, 2 ... wrapping at 256) in port 0, is stored at the
 *     destination (which keeps advancing) and its index is echoed;
 *   - with port 1 = 0 it jumps to the destination with A = X = Y = 0 and
 *     SP = $EF.
 * Zero page $00-$01 holds the destination, $02 the next index and $03
 * the last port-0 value seen. */
const uint8_t ipl_rom[IPL_ROM_SIZE] = {
    /* FFC0 */ 0xCD, 0xEF,       /* mov x,#$EF                          */
    /* FFC2 */ 0xBD,             /* mov sp,x                            */
    /* FFC3 */ 0x8F, 0xAA, 0xF4, /* mov $F4,#$AA       ready            */
    /* FFC6 */ 0x8F, 0xBB, 0xF5, /* mov $F5,#$BB                        */
    /* FFC9 */ 0x78, 0xCC, 0xF4, /* wcc: cmp $F4,#$CC                   */
    /* FFCC */ 0xD0, 0xFB,       /* bne wcc                             */
    /* FFCE */ 0xBA, 0xF6,       /* command: movw ya,$F6   destination  */
    /* FFD0 */ 0xDA, 0x00,       /* movw $00,ya                         */
    /* FFD2 */ 0xBA, 0xF4,       /* movw ya,$F4   A = port 0, Y = port 1 */
    /* FFD4 */ 0xC4, 0xF4,       /* mov $F4,a      echo the command     */
    /* FFD6 */ 0xC4, 0x03,       /* mov $03,a                           */
    /* FFD8 */ 0xDD,             /* mov a,y                             */
    /* FFD9 */ 0xF0, 0x1F,       /* beq go                              */
    /* FFDB */ 0x8F, 0x00, 0x02, /* mov $02,#$00   first index          */
    /* FFDE */ 0xE4, 0xF4,       /* wait: mov a,$F4                     */
    /* FFE0 */ 0x2E, 0x02, 0x12, /* cbne $02,other                      */
    /* FFE3 */ 0xE4, 0xF5,       /* mov a,$F5      the data byte        */
    /* FFE5 */ 0xCD, 0x00,       /* mov x,#$00                          */
    /* FFE7 */ 0xC7, 0x00,       /* mov [$00+x],a                       */
    /* FFE9 */ 0x3A, 0x00,       /* incw $00                            */
    /* FFEB */ 0xE4, 0x02,       /* mov a,$02                           */
    /* FFED */ 0xC4, 0xF4,       /* mov $F4,a      echo the index       */
    /* FFEF */ 0xC4, 0x03,       /* mov $03,a                           */
    /* FFF1 */ 0xAB, 0x02,       /* inc $02                             */
    /* FFF3 */ 0x2F, 0xE9,       /* bra wait                            */
    /* FFF5 */ 0x2E, 0x03, 0xD6, /* other: cbne $03,command             */
    /* FFF8 */ 0x2F, 0xE4,       /* bra wait                            */
    /* FFFA */ 0x5D,             /* go: mov x,a    (A = Y = 0)          */
    /* FFFB */ 0x1F, 0x00, 0x00, /* jmp [$0000+x]                       */
    /* FFFE */ 0xC0, 0xFF,       /* reset vector                        */
};
