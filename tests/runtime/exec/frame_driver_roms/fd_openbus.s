; A main loop that never waits and reads unmapped registers, which give the
; last byte the bus carried: an operand's high byte, a long address's bank,
; a pointer's high byte, a word's first byte. What it reads is summed into
; work RAM, so a wrong open-bus byte shows in the machine state.
.p816
.smart -
.include "fd_common.inc"

SUM     = $20               ; running sums (two bytes)
POINTER = $30               ; $2000, for the indirect read

.segment "CODE"
reset:
    boot_native
    stz SUM
    stz SUM+1
    stz POINTER
    lda #$20
    sta POINTER+1
    wr $4200, $80               ; NMI on
    ldx #$0000
main:
    lda $2000                   ; the operand's high byte
    clc
    adc SUM
    sta SUM
    lda $4000,x                 ; the same through an index
    eor SUM
    sta SUM
    lda $002004                 ; a long address: its bank byte
    adc SUM+1
    sta SUM+1
    lda (POINTER)               ; the pointer's high byte
    adc SUM+1
    sta SUM+1
    rep #$20
    lda $2002                   ; a word: both bytes from the operand
    sep #$20
    eor SUM
    sta SUM
    xba
    adc SUM+1
    sta SUM+1
    rep #$20
    inc MAIN_COUNT
    sep #$20
    inx
    cpx #$0010
    bne main
    ldx #$0000
    bra main

nmi:
    rep #$20
    inc NMI_COUNT
    sep #$20
    rti

irq:
    rti

lorom_header "FD OPEN BUS TEST     ", reset, nmi, irq
