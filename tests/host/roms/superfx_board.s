; A cartridge whose header names a SuperFX board (chip byte $13: SuperFX
; with RAM): the code itself only idles, the board's chip is what matters.
.p816
.smart -
.include "lorom_header.inc"
.include "native_start.inc"

.segment "CODE"
reset:
    native_start
main:
    wai
    bra main
nmi:
irq:
    rti

lorom_header "SUPERFX BOARD TEST   ", reset, nmi, irq, $13
