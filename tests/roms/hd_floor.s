; The HD renderer's end-to-end field: mode 1 (the colour bars) above line
; 40 and a perspective mode-7 floor below it. A V-IRQ at line 40 switches
; BGMODE to 7, the NMI back to 1; HDMA writes M7A = M7D = 16384 / (line +
; 23) from line 41 on (256 there, 66 at line 223). The mode-7 map and tiles
; are the floor image's (VRAM words $0000-$3FFF); one 8 x 8 sprite in
; yellow stands on the floor at (120, 150). Nothing writes VRAM once the
; picture is on.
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
    wr $2105, $01               ; mode 1 until the IRQ
    wr $212C, $11               ; BG1 and sprites on the main screen
    ; The sprite: tile 0 at VRAM word $6000, solid colour 1 of palette 0.
    wr $2101, $03               ; OBSEL: names at $6000, 8 x 8 / 16 x 16
    wr $2115, $80
    ldx #$6000
    stx $2116
    dma0 $01, $18, sprite_tile, 32
    wr $2121, $81
    wr $2122, $FF               ; yellow
    wr $2122, $03
    stz $2102
    stz $2103
    wr $2104, 120               ; x
    wr $2104, 150               ; y
    stz $2104                   ; tile 0
    wr $2104, $30               ; priority 3, palette 0
    ; HDMA: channel 2 M7A, channel 3 M7D.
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
    wr $420C, $0C
    ldx #40
    stx $4209                   ; VTIME = 40
    wr $2100, $0F
    wr $4200, $A0               ; NMI and V-IRQ
    cli
main:
    wai
    bra main

nmi:
    sep #$20
    lda #$01
    sta $2105                   ; mode 1 for the next field's top
    rep #$20
    inc NMI_COUNT
    rti

irq:
    sep #$20
    lda $4211                   ; acknowledge
    lda #$07
    sta $2105                   ; mode 7 from line 40
    rep #$20
    inc IRQ_COUNT
    rti

.segment "RODATA"
; Line L shows what HDMA wrote on line L - 1.
scale_table:
    .byte 40, $00, $01
    .byte $80 | 100
.repeat 100, i
    .word 16384 / (i + 64)
.endrepeat
    .byte $80 | 84
.repeat 84, i
    .word 16384 / (i + 164)
.endrepeat
    .byte 0
sprite_tile:
.repeat 8
    .byte $FF, $00
.endrepeat
    .res 16, $00
    m7_floor_data

.segment "CODE"
    bar_data
lorom_header "HD FLOOR TEST        ", reset, nmi, irq
