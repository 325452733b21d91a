; A cartridge with 2 KiB of battery RAM that counts its own starts: each boot
; adds one to SRAM byte 0 and copies the first byte of its header title into
; byte 1, so two images that differ in that byte leave saves that tell them
; apart.
.p816
.smart -
.include "lorom_header.inc"
.include "native_start.inc"

.segment "CODE"
reset:
    native_start
    lda f:$700000
    inc a
    sta f:$700000
    lda f:$00FFC0
    sta f:$700001
main:
    wai
    bra main
nmi:
irq:
    rti

lorom_header "BATTERY COUNT TEST   ", reset, nmi, irq, $02, $01
