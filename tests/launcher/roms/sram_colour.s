; A LoROM image with 8 KiB of battery RAM: the reset code copies the word at
; $70:0000 into CGRAM 0 and shows only the backdrop, so the picture's one
; colour is the battery save's first two bytes (BGR555).
.p816
.smart -
.include "lorom_header.inc"
.include "native_start.inc"
.include "backdrop.inc"

.segment "CODE"
reset:
    native_start
    show_backdrop_from f:$700000
forever:
    bra forever

irq:
    rti

; cartridge type $02: ROM, RAM and battery; SRAM size $03: 8 KiB
lorom_header "SRAM COLOUR TEST     ", reset, irq, irq, $02, $03
