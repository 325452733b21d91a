; A cartridge with 2 KiB of battery RAM that counts its fields: every NMI
; adds one to the 16-bit SRAM word at 0, so a battery save holds the count
; of the last field it saw, and a loaded state's count carries on from the
; state's. Each boot copies the first byte of its header title into SRAM
; byte 2, so two images that differ in that byte leave saves that tell
; them apart.
.p816
.smart -
.include "lorom_header.inc"
.include "native_start.inc"

.segment "CODE"
reset:
    native_start
    lda f:$00FFC0
    sta f:$700002
    lda #$0F
    sta $2100                   ; display on
    lda #$80
    sta $4200                   ; NMI only
main:
    wai
    bra main

nmi:
    rep #$20
.a16
    pha
    lda f:$700000
    inc a
    sta f:$700000
    sep #$20
.a8
    lda $4210                   ; acknowledge
    rep #$20
.a16
    pla
    rti
.a8

irq:
    rti

lorom_header "FIELD COUNT TEST     ", reset, nmi, irq, $02, $01
