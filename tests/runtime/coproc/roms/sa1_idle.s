; An SA-1 board whose SA-1 stays in reset: the S-CPU counts fields at
; $7E:0010 and waits.
.p816
.smart -
.include "coproc_header.inc"
.include "native_start.inc"

.segment "CODE"
reset:
    native_start_wide
    sta $10
    sep #$20
    .a8
    pha
    plb
    lda #$81
    sta $4200
main:
    wai
    bra main

nmi:
    rep #$20
    .a16
    pha
    inc $10
    sep #$20
    .a8
    lda $4210
    rep #$20
    .a16
    pla
irq:
    rti

coproc_header "SA-1 IDLE TEST       ", $23, $35, $05, $03, $00, reset, nmi, irq
