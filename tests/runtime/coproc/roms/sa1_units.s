; The SA-1's auxiliary units end to end, on the board of sa1_basic.s.
; The SA-1 copies `table` (1 to 16) to I-RAM $3100 by DMA, sums the
; products k x k in cumulative mode ($5D8) and keeps the five result bytes
; at I-RAM $3110; it copies `bitmap` (one line of 8 characters of 4 bits
; per pixel) to BW-RAM 0 by DMA and starts a type-1 conversion of it. On
; the character-conversion IRQ the S-CPU DMAs the 8 characters to VRAM word
; $1010 (characters 0-3 through bank $40, 4-7 through its $6000 window),
; ends the conversion, copies the result bytes to $7E:0210, shows the
; characters as tiles 1-8 on map row 2 of BG1 with `palette` and leaves $A5
; at $7E:0215.
.p816
.smart -
.include "coproc_header.inc"

DONE = $0215

.segment "CODE"
reset:
    sei
    clc
    xce
    rep #$38
    .a16
    .i16
    ldx #$01FF
    txs
    lda #$0000
    tcd
    sep #$20
    .a8
    pha
    plb
    lda #$80
    sta $2100                   ; forced blank until the characters are in
    stz $4200
    stz DONE
    stz $2121
    ldx #$0000
@palette:
    lda palette,x
    sta $2122
    inx
    cpx #32
    bne @palette
    ; BG1 alone in mode 1: map at word $0000, characters at word $1000.
    lda #$01
    sta $2105
    stz $2107
    sta $210B
    stz $210D
    stz $210D
    stz $210E
    stz $210E
    sta $212C
    lda #$80
    sta $2115
    ldx #$1000                  ; tile 0 empty
    stx $2116
    ldx #$0000
@blank:
    stz $2118
    stz $2119
    inx
    cpx #16
    bne @blank
    ldx #$0040                  ; map row 2, columns 0-7: tiles 1-8
    stx $2116
    lda #$01
@map:
    sta $2118
    stz $2119
    inc a
    cmp #9
    bne @map
    lda #<sa1_reset
    sta $2203
    lda #>sa1_reset
    sta $2204
    lda #$20
    sta $2201                   ; the character-conversion IRQ reaches us
    stz $2224                   ; our BW-RAM window at offset 0
    stz $2200                   ; release the SA-1
    cli
main:
    wai
    bra main

nmi:
    rti

irq:
    rep #$30
    pha
    phx
    sep #$20
    .a8
    lda #$20
    sta $2202                   ; clear the conversion IRQ
    lda #$80
    sta $2115
    ldx #$1010                  ; tile 1
    stx $2116
    lda #$01
    sta $4300                   ; A to B, $2118/$2119
    lda #$18
    sta $4301
    ldx #$0000
    stx $4302
    lda #$40
    sta $4304                   ; characters 0-3 from $40:0000
    ldx #128
    stx $4305
    lda #$01
    sta $420B
    ldx #$6080
    stx $4302
    stz $4304                   ; characters 4-7 from $00:6080
    ldx #128
    stx $4305
    lda #$01
    sta $420B
    lda #$8D
    sta $2231                   ; end of the conversion
    ldx #$0000
@result:
    lda $3110,x
    sta $0210,x
    inx
    cpx #5
    bne @result
    lda #$0F
    sta $2100
    lda #$A5
    sta DONE
    rep #$30
    plx
    pla
    rti

; ---- the SA-1's program ----
sa1_reset:
    clc
    xce
    sep #$20
    .a8
    rep #$10
    .i16
    lda #$FF
    sta $222A                   ; I-RAM writable
    lda #$80
    sta $2227                   ; BW-RAM writable
    ; The table from ROM to I-RAM $3100.
    lda #$80
    sta $2230                   ; DMA on, ROM to I-RAM
    lda #<table
    sta $2232
    lda #>table
    sta $2233
    lda #^table
    sta $2234
    ldx #16
    stx $2238
    stz $2235
    stz $2237
    lda #$31
    sta $2236                   ; starts it
    ; The sum of the products k x k.
    lda #$02
    sta $2250                   ; cumulative, result cleared
    ldx #$0000
@product:
    lda $3100,x
    sta $2251
    stz $2252
    sta $2253
    stz $2254                   ; adds k x k
    inx
    cpx #16
    bne @product
    ldx #$0000
@keep:
    lda $2306,x
    sta $3110,x
    inx
    cpx #5
    bne @keep
    ; The bitmap from ROM to BW-RAM 0.
    lda #$84
    sta $2230                   ; DMA on, ROM to BW-RAM
    lda #<bitmap
    sta $2232
    lda #>bitmap
    sta $2233
    lda #^bitmap
    sta $2234
    ldx #256
    stx $2238
    stz $2235
    stz $2236
    stz $2237                   ; starts it
    ; Type 1: 4 bits per pixel, 8 characters a line, buffer at I-RAM $3200.
    lda #$0D
    sta $2231
    stz $2232
    stz $2233
    lda #$40
    sta $2234
    lda #$B0
    sta $2230
    stz $2235
    lda #$32
    sta $2236                   ; the S-CPU's conversion IRQ
@idle:
    bra @idle

.segment "RODATA"
table:
    .byte 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16
; BGR555, colour 0 the backdrop.
palette:
    .word $2884, $001F, $03E0, $7C00, $03FF, $7FE0, $7C1F, $7FFF
    .word $4210, $0010, $0200, $4000, $0210, $4200, $4010, $2529
; 64 x 8 pixels, two a byte (the left one in the low nibble), 32 bytes a row.
bitmap:
.repeat 256, i
    .byte (i * 37 + 11 + (i / 32) * 101) & $FF
.endrepeat

coproc_header "SA-1 UNITS TEST      ", $23, $35, $05, $03, $00, reset, nmi, irq
