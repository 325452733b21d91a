; A field that turns into a mode-7 floor at line 100: HDMA sets BGMODE to
; mode 1 (the colour bars, map at VRAM word $4000, tiles at $5000) for
; lines 1-99 and to mode 7 from line 100 on, where M7A = M7D = 16384 /
; (line - 36) (256 at line 100, 87 at line 224) give a perspective floor.
; The mode-7 map (VRAM words $0000-$3FFF, low bytes) is a checkerboard of
; tiles 1 and 2; tile 1 shows colours 1-4 by column, tile 2 colours 5-8 by
; row. Nothing writes VRAM once the picture is on.
.p816
.smart -
.include "fd_common.inc"
.include "mode7_floor.inc"

.segment "CODE"
reset:
    boot_native
    upload_palette
    hide_sprites
    m7_floor_vram
    wr $212C, $01               ; BG1 on the main screen
    ; HDMA: channel 1 BGMODE, channel 2 M7A, channel 3 M7D.
    stz $4310
    wr $4311, $05
    ldx #.loword(mode_table)
    stx $4312
    wr $4314, ^mode_table
    wr $4320, $02
    wr $4321, $1B
    ldx #.loword(scale_table)
    stx $4322
    wr $4324, ^scale_table
    wr $4330, $02
    wr $4331, $1E
    ldx #.loword(scale_table)
    stx $4332
    wr $4334, ^scale_table
    wr $420C, $0E
    wr $2100, $0F
    wr $4200, $80
main:
    wai
    bra main

nmi:
    rep #$20
    inc NMI_COUNT
    rti

irq:
    rti

.segment "RODATA"
; Line L shows what HDMA wrote on line L - 1.
mode_table:
    .byte 99, $01
    .byte 1, $07
    .byte 0
scale_table:
    .byte 99, $00, $01
    .byte $80 | 125
.repeat 125, i
    .word 16384 / (i + 64)
.endrepeat
    .byte 0
    m7_floor_data

.segment "CODE"
    bar_data
lorom_header "MODE 7 FLOOR TEST    ", reset, nmi, irq
