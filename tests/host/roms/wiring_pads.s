; Player 3's pad through a multitap on port 2: a blue backdrop that turns
; green while any button of the third pad is held (JOY4 of the previous
; field's auto-read, with the port's I/O line high so its data line 2 is
; that pad). Work RAM $0010 counts the fields.
.p816
.smart -
.include "lorom_header.inc"
.include "native_start.inc"

.segment "CODE"
reset:
    native_start
    sta $4201                   ; port 2's I/O line high
    stz $10
    stz $2121
    stz $2122                   ; blue: $7C00
    lda #$7C
    sta $2122
    stz $212C                   ; no layers: the backdrop fills the picture
    stz $212D
    lda #$0F
    sta $2100                   ; display on, full brightness
    lda #$81
    sta $4200                   ; NMI and auto-joypad read
main:
    wai
    bra main

nmi:
    rep #$30
    pha
    sep #$20
.a8
    lda $4210                   ; acknowledge
    inc $10
    stz $2121
    lda $421E
    ora $421F
    beq @blue
    lda #$E0                    ; green: $03E0
    sta $2122
    lda #$03
    sta $2122
    bra @done
@blue:
    stz $2122
    lda #$7C
    sta $2122
@done:
    rep #$30
    pla
    rti

irq:
    rti

lorom_header "WIRING PADS TEST     ", reset, nmi, irq
