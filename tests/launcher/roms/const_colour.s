; A LoROM image whose backdrop colour is a ROM constant: $7C00 (blue) in the
; image's first two bytes, so a 7-byte IPS record at offset 0 can change it.
.p816
.smart -
.include "lorom_header.inc"

.segment "CODE"
colour:
    .word $7C00                 ; BGR555 blue, at file offset 0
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
    lda colour
    sta $2122
    lda colour+1
    sta $2122
    stz $212C                   ; no layer on the main screen
    stz $212D
    lda #$0F
    sta $2100                   ; full brightness
forever:
    bra forever

irq:
    rti

lorom_header "CONST COLOUR TEST    ", reset, irq, irq
