; A LoROM image whose backdrop colour is a ROM constant: $7C00 (blue) in the
; image's first two bytes, so a 7-byte IPS record at offset 0 can change it.
.p816
.smart -
.include "lorom_header.inc"
.include "native_start.inc"
.include "backdrop.inc"

.segment "CODE"
colour:
    .word $7C00                 ; BGR555 blue, at file offset 0
reset:
    native_start
    show_backdrop_from colour
forever:
    bra forever

irq:
    rti

lorom_header "CONST COLOUR TEST    ", reset, irq, irq
