; A main loop that never waits and watches the beam: each pass latches the
; H/V counters, reads them and the H/V blank flags and keeps them in a
; 256-byte ring in work RAM, between a few quiet instructions, while HDMA
; channel 1 writes the backdrop colour on every line.
.p816
.smart -
.include "fd_common.inc"

RING = $0400

.segment "CODE"
reset:
    boot_native
    stz $212C                   ; no layers: the backdrop alone
    backdrop_gradient_hdma
    wr $2100, $0F
    wr $4200, $80
    sep #$10
    .i8
    ldx #$00
main:
    lda $2137                   ; latch H and V
    lda $213C
    sta RING,x
    inx
    lda $213D
    sta RING,x
    inx
    lda $4212
    and #$C0
    sta RING,x
    inx
    lda $0080                   ; a few instructions that touch no register
    clc
    adc #$03
    sta $0080
    nop
    nop
    bra main

nmi:
    rep #$20
    inc NMI_COUNT
    sep #$20
    stz $2121                   ; the gradient starts at colour 0 again
    rti

irq:
    rti

gradient_table
lorom_header "FD BEAM TEST         ", reset, nmi, irq
