; A split scroll: the colour bars, with a V-IRQ at line 100 whose handler
; scrolls BG1 64 pixels to the right; the NMI handler scrolls it back.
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
    stz $210D
    stz $210D
    rep #$20
    inc NMI_COUNT
    rti

irq:
    sep #$20
    lda $4211                   ; acknowledge
    lda #64
    sta $210D
    stz $210D
    rep #$20
    inc IRQ_COUNT
    rti

bar_data
lorom_header "FD SPLIT TEST        ", reset, nmi, irq
