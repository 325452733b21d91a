; Input-script image: the backdrop colour comes from work RAM $0020-$0021
; every field (blue at start), and $0012 latches to 1 once pad 1's A has
; been seen held (the previous field's auto-read).
.p816
.smart -
.include "lorom_header.inc"
.include "native_start.inc"

.segment "CODE"
reset:
    native_start
    stz $12
    stz $20                     ; blue: $7C00
    lda #$7C
    sta $21
    stz $2121
    stz $2122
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
    lda $4218
    and #$80                    ; A
    beq @colour
    lda #$01
    sta $12
@colour:
    stz $2121
    lda $20
    sta $2122
    lda $21
    sta $2122
    rep #$30
    pla
    rti

irq:
    rti

lorom_header "SCRIPT E2E TEST      ", reset, nmi, irq
