; The colour bars on BG1 in mode 1, moved one pixel left and half a pixel
; up every field by the NMI handler: a moving picture for the GPU layers.
.p816
.smart -
.include "fd_common.inc"

SCROLL = $20                    ; BG1's horizontal scroll (16-bit)

.segment "CODE"
reset:
    boot_native
    upload_palette
    hide_sprites
    upload_bars
    bars_layer
    stz SCROLL
    stz SCROLL + 1
    wr $2100, $0F
    wr $4200, $80               ; NMI on
main:
    wai
    bra main

nmi:
    rep #$20
    pha
    inc SCROLL
    sep #$20
    lda SCROLL
    sta $210D
    lda SCROLL + 1
    sta $210D
    lda SCROLL
    lsr a
    sta $210E
    stz $210E
    rep #$20
    pla
    rti

irq:
    rti

bar_data
lorom_header "LAYERS SCROLL TEST   ", reset, nmi, irq
