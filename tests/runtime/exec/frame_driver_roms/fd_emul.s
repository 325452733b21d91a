; The CPU stays in emulation mode with NMI on: the main loop idles on WAI
; and counts its passes, the NMI handler counts its entries. An interrupt
; frame of the wrong size would leave S and the return address wrong.
.p816
.smart -
.include "lorom_header.inc"

MAIN_COUNT = $10
NMI_COUNT  = $12

.segment "CODE"
.a8
.i8
reset:
    sei
    ldx #$FF
    txs
    stz MAIN_COUNT
    stz NMI_COUNT
    lda #$80
    sta $4200                   ; NMI on
main:
    wai
    inc MAIN_COUNT
    bra main

nmi:
    inc NMI_COUNT
    rti

irq:
    rti

lorom_header "FD EMULATION TEST    ", reset, nmi, irq
