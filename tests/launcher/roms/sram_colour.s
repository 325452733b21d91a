; A LoROM image with 8 KiB of battery RAM: the reset code copies the word at
; $70:0000 into CGRAM 0 and shows only the backdrop, so the picture's one
; colour is the battery save's first two bytes (BGR555).
.p816
.smart -
.include "lorom_header.inc"

.segment "CODE"
reset:
    sei
    clc
    xce                         ; native mode
    rep #$10
    sep #$20
.a8
.i16
    ldx #$01FF
    txs
    lda #$80
    sta $2100                   ; forced blank while CGRAM is written
    stz $2121                   ; CGRAM address 0: the backdrop
    lda f:$700000
    sta $2122
    lda f:$700001
    sta $2122
    stz $212C                   ; no layer on the main screen
    stz $212D
    lda #$0F
    sta $2100                   ; full brightness
forever:
    bra forever

irq:
    rti

; cartridge type $02: ROM, RAM and battery; SRAM size $03: 8 KiB
lorom_header "SRAM COLOUR TEST     ", reset, irq, irq, $02, $03
