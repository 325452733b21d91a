; Open-bus bits of $4210-$4212: each read below follows an operand fetch
; that left a known byte on the bus ($42 for the absolute operands' high
; byte, $00 for the long operands' bank byte). The results go to RESULTS.
.p816
.smart -
.include "fd_common.inc"

RESULTS = $20           ; 7 bytes, then DONE
DONE    = $27           ; 1 once every read is stored

.segment "CODE"
reset:
    boot_native
    stz DONE
    clv
    bit $4210           ; V = bit 6 of the open bus
    php
    pla
    sta RESULTS+0
    lda $4210
    sta RESULTS+1
    lda $4211
    sta RESULTS+2
    lda $4212
    sta RESULTS+3
    lda f:$004210
    sta RESULTS+4
    lda f:$004211
    sta RESULTS+5
    lda f:$004212
    sta RESULTS+6
    lda #$01
    sta DONE
main:
    wai
    bra main

nmi:
    rti
irq:
    rti

lorom_header "HW OPEN BUS TEST     ", reset, nmi, irq
