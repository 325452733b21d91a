; A SuperFX board that draws with the GSU and shows the picture: once, after
; setting up the PPU, the S-CPU starts a GSU program at $01:8000 (clock
; select 0, no cache) that clears a 4-bit, 128-line screen at screen base 0
; to colour 0, plots the diagonal x = y for 0-127 in colour 5, fills x
; 32-63, y 40-71 with colour 9, flushes the pixel caches by RPIX and stops. On the IRQ the S-CPU copies
; game-pak RAM $70:0000-$3FFF to VRAM by DMA and shows it on BG1 through a
; tilemap in the GSU's column order (character = x / 8 * 16 + y / 8), with
; colour 5 pure red and colour 9 pure blue. $7E:0310 counts the IRQs.
.p816
.smart -
.include "coproc_header.inc"
.include "native_start.inc"
.include "gsu.inc"

.segment "CODE"
gsu_program:
    gsu_ibt 0, 1                ; plot colour 0 too while clearing
    gsu_cmode
    gsu_ibt 0, 0
    gsu_color
    gsu_iwt 4, 128
    gsu_iwt 2, 0
clear_row:
    gsu_iwt 1, 0
    gsu_iwt 12, 128
    gsu_iwt 13, clear_pixel
clear_pixel:
    gsu_plot
    gsu_loop
    gsu_nop
    gsu_inc 2
    gsu_with 2
    gsu_cmp 4
    gsu_bne clear_row
    gsu_nop

    gsu_ibt 0, 0                ; colour 0 transparent again
    gsu_cmode
    gsu_ibt 0, 5
    gsu_color
    gsu_iwt 2, 0
    gsu_iwt 12, 128
    gsu_iwt 13, diagonal
diagonal:
    gsu_move 1, 2
    gsu_plot
    gsu_inc 2
    gsu_loop
    gsu_nop

    gsu_ibt 0, 9
    gsu_color
    gsu_iwt 4, 72
    gsu_iwt 2, 40
fill_row:
    gsu_iwt 1, 32
    gsu_iwt 12, 32
    gsu_iwt 13, fill_pixel
fill_pixel:
    gsu_plot
    gsu_loop
    gsu_nop
    gsu_inc 2
    gsu_with 2
    gsu_cmp 4
    gsu_bne fill_row
    gsu_nop
    gsu_rpix                    ; writes out the pixel caches' last rows
    gsu_stop

reset:
    native_start
    rep #$20
    .a16
    stz $0310
    sep #$20
    .a8
    lda #$01                    ; mode 1, BG1 4 bits per pixel
    sta $2105
    lda #$20                    ; BG1 tilemap at VRAM word $2000, 32 x 32
    sta $2107
    stz $210B                   ; BG1 characters at word $0000
    stz $210D
    stz $210D
    lda #$FF                    ; vertical scroll -1: picture row 0 shows BG line 0
    sta $210E
    lda #$03
    sta $210E
    lda #$01                    ; BG1 on the main screen
    sta $212C
    stz $2121                   ; colour 0: the backdrop, dark green
    lda #$00
    sta $2122
    lda #$01
    sta $2122
    lda #$05                    ; colour 5: red
    sta $2121
    lda #$1F
    sta $2122
    stz $2122
    lda #$09                    ; colour 9: blue
    sta $2121
    stz $2122
    lda #$7C
    sta $2122
    lda #$80                    ; the tilemap, one word at a time
    sta $2115
    rep #$30
    .a16
    .i16
    lda #$2000
    sta $2116
    ldy #$0000                  ; y = tile row
tile_row:
    ldx #$0000                  ; x = tile column
tile_column:
    lda #$01FF                  ; outside the GSU's 16 x 16 characters
    cpx #16
    bcs put_tile
    cpy #16
    bcs put_tile
    txa                         ; column * 16 + row
    asl
    asl
    asl
    asl
    sta $00
    tya
    clc
    adc $00
put_tile:
    sta $2118
    inx
    cpx #32
    bne tile_column
    iny
    cpy #32
    bne tile_row
    sep #$20
    .a8
    stz $3039                   ; clock select 0
    stz $3038                   ; screen base 0
    lda #$09                    ; the GSU owns RAM (the S-CPU runs from ROM), 4 bits, 128 lines
    sta $303A
    lda #$01
    sta $3034
    lda #<gsu_program
    sta $301E
    lda #>gsu_program
    sta $301F
    lda #$81                    ; NMI on, joypad auto-read
    sta $4200
    cli
main:
    wai
    lda $0310
    beq main
    lda #$80                    ; forced blank for the copy
    sta $2100
    rep #$20
    .a16
    stz $2116
    lda #$1801                  ; DMA 0: words to $2118
    sta $4300
    lda #$0000
    sta $4302
    lda #$4000
    sta $4305
    sep #$20
    .a8
    lda #$70
    sta $4304
    lda #$01
    sta $420B
    lda #$0F
    sta $2100
done:
    wai
    bra done

nmi:
    rep #$30
    .a16
    .i16
    pha
    sep #$20
    .a8
    lda $4210
    rep #$20
    .a16
    pla
    rti

irq:
    rep #$20
    .a16
    pha
    sep #$20
    .a8
    lda $3031                   ; the GSU's status: clears its IRQ
    inc $0310
    rep #$20
    .a16
    pla
    rti

coproc_header "SUPERFX PLOT TEST    ", $20, $15, $05, $00, $00, reset, nmi, irq
