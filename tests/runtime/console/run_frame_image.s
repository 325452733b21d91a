; A field loop for the run_frame tests: reset to native mode, enable NMI and
; idle on WAI; the NMI handler at $8100 calls $8200 once when $10 is set (the tests
; give $8200 a native body) and counts its runs in $11.
.p816
.smart -
.include "lorom_header.inc"

.segment "CODE"
.org $8000
reset:
    sei
    clc
    xce
    rep #$30
.a16
.i16
    ldx #$01FF
    txs
    sep #$30
.a8
.i8
    lda #$80
    sta $4200                   ; NMI on
idle:
    wai
    bra idle

.res $8100 - *
nmi:
    lda $10
    beq done
    stz $10
    jsr $8200
done:
    inc $11
    rti

.res $8200 - *
spin:
    rts

irq:
    rti

lorom_header "RUN FRAME TEST       ", reset, nmi, irq
