; Colour bars by DMA. The NMI handler uploads the 6 KiB bar layer again and
; sets 40 PPU registers every field; the main loop idles on WAI.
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
    wr $2100, $0F
    wr $4200, $80               ; NMI on
main:
    wai
    rep #$20
    inc MAIN_COUNT
    sep #$20
    bra main

nmi:
    rep #$30
    pha
    phx
    sep #$20
    .a8
    upload_bars
    ; 40 register writes.
    wr $2105, $01               ; BGMODE
    wr $2107, $00               ; BG1SC
    wr $2108, $04               ; BG2SC
    wr $2109, $08               ; BG3SC
    wr $210A, $0C               ; BG4SC
    wr $210B, $01               ; BG12NBA
    wr $210C, $00               ; BG34NBA
    wr $210D, $00               ; BG1HOFS
    wr $210D, $00
    wr $210E, $00               ; BG1VOFS
    wr $210E, $00
    wr $210F, $00               ; BG2HOFS
    wr $210F, $00
    wr $2110, $00               ; BG2VOFS
    wr $2110, $00
    wr $2111, $00               ; BG3HOFS
    wr $2111, $00
    wr $2112, $00               ; BG3VOFS
    wr $2112, $00
    wr $2113, $00               ; BG4HOFS
    wr $2113, $00
    wr $2114, $00               ; BG4VOFS
    wr $2114, $00
    wr $212C, $01               ; TM
    wr $212D, $00               ; TS
    wr $212E, $00               ; TMW
    wr $212F, $00               ; TSW
    wr $2123, $00               ; W12SEL
    wr $2124, $00               ; W34SEL
    wr $2125, $00               ; WOBJSEL
    wr $2130, $00               ; CGWSEL
    wr $2131, $00               ; CGADSUB
    wr $2132, $E0               ; COLDATA
    wr $2133, $00               ; SETINI
    wr $2106, $00               ; MOSAIC
    wr $2126, $00               ; WH0
    wr $2127, $FF               ; WH1
    wr $2128, $00               ; WH2
    wr $2129, $FF               ; WH3
    wr $2100, $0F               ; INIDISP
    rep #$20
    inc NMI_COUNT
    rep #$30
    plx
    pla
    rti

irq:
    rti

bar_data
.ifdef FD_BARS_CHIP
lorom_header "FD BARS TEST         ", reset, nmi, irq, FD_BARS_CHIP
.else
lorom_header "FD BARS TEST         ", reset, nmi, irq
.endif
