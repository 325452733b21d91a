; A mid-field palette change: the colour bars, with a V-IRQ at line 100
; whose handler sets colour 1 to white; the NMI handler sets it back to
; black.
.p816
.smart -
.include "fd_common.inc"

.segment "CODE"
reset:
    boot_native
    upload_palette
    hide_sprites
    upload_bars
    bars_layer
    ldx #100
    stx $4209                   ; VTIME = 100
    wr $2100, $0F
    wr $4200, $A0               ; NMI and V-IRQ on
    cli
main:
    wai
    bra main

nmi:
    sep #$20
    lda #1
    sta $2121
    stz $2122
    stz $2122
    rep #$20
    rti

irq:
    sep #$20
    lda $4211                   ; acknowledge
    lda #1
    sta $2121
    lda #$FF
    sta $2122
    lda #$7F
    sta $2122
    rep #$20
    rti

bar_data
lorom_header "CAPTURE CGRAM TEST   ", reset, nmi, irq
