; Guest code of $02:D000-$D7FF: the presentation state reset ($D0FE), the
; seven-word table loads ($D302, $D32D), the zero-fill set-up ($D358) up to
; its block move, the picture slot update ($D389), the masking of two buffer
; words ($D489), the cell picture builder ($D4F7) with its mask byte fetch
; ($D597), tilemap fill ($D5BB), tilemap attribute update ($D62D), tile copy
; ($D66F) and tile clear ($D6B3), its placement in the tilemap ($D6D0), the
; placement record copy ($D734) and the picture record lookup ($D784) up to
; their block moves. Bytes marked STAND-IN are not the game's and are never
; compared with the game image; the rest of the window is filler.
.p816
.smart -
.segment "B02_D000"
.org $D000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; STAND-IN: battle data that the routines of $02:A800-$AFFF read through
; DB = $02: the bound word $D07F and the chance byte $D083 of $AAAA, the
; three threshold words $D098-$D09D of $AC71, $AC8B and $ACA1, and the eight
; bytes at $D0F6 that the interpreted rest of $AB04 copies.
at $D07F
  .word $0100
at $D083
  .byte $20
at $D098
  .word $0010, $0020, $0030

; STAND-IN: the two sets of seven words that $D302 and $D32D load,
; interleaved as the loads read them.
  here $D09E
  .word $1101, $1102, $1103          ; set 1, words 1-3
  .word $2201, $2202, $2203          ; set 2, words 1-3
  .word $1104, $1105, $1106, $1107   ; set 1, words 4-7
  .word $2204, $2205, $2206, $2207   ; set 2, words 4-7

at $D0F6
  .byte $01, $02, $03, $04, $05, $06, $07, $08

; ---- $D0FE: the presentation state bytes of page $0A00 reset, with the
; direct page on that page for the stores.
  here $D0FE
.a16
.i16
  phd
  php
  sep #$20
.a8
  pea $0A00
  pld
  here $D106
  lda #$01
  sta a:$0A84
  stz a:$0A7D
  here $D10E
  stz $C8
  stz $C9
  stz $E6
  stz $E5
  stz $E3
  stz $E7
  stz $E8
  stz $E2
  here $D11E
  lda #$FF
  sta a:$0AB2
  sta a:$0AB3
  sta a:$0AB4
  sta a:$0AB5
  sta a:$0AB6
  here $D12F
  plp
  pld
  rtl
  here $D132
; STAND-IN: the routines of the interpreter-only rows $D132 and $D149, each
; a bare return.
  rts
at $D149
  rts

; ---- $D302, $D32D: seven words from one set of the table at $D09E.
at $D302
.a8
.i16
  ldx a:$D09E
  stx a:$1158
  ldx a:$D0A0
  stx a:$115A
  ldx a:$D0A2
  stx a:$115C
  here $D314
  ldx a:$D0AA
  stx a:$1144
  ldx a:$D0AC
  stx a:$1146
  ldx a:$D0AE
  stx a:$1148
  ldx a:$D0B0
  stx a:$114A
  here $D32C
  rts
  here $D32D
  ldx a:$D0A4
  stx a:$1158
  ldx a:$D0A6
  stx a:$115A
  ldx a:$D0A8
  stx a:$115C
  here $D33F
  ldx a:$D0B2
  stx a:$1144
  ldx a:$D0B4
  stx a:$1146
  ldx a:$D0B6
  stx a:$1148
  ldx a:$D0B8
  stx a:$114A
  here $D357
  rts

; ---- $D358: a zero word at $7E:A800 and the registers of the block move
; that spreads it over $7E:A800-$B7FF.
  here $D358
  php
  phb
  rep #$30
.a16
.i16
  lda #$0000
  sta f:$7EA800
  here $D363
  ldx #$A800
  ldy #$A801
  lda #$0FFE
  phb
  here $D36D
; STAND-IN: the move (within bank $7E), then the pulls of both DBs and of P
; and the return.
  .byte $54, $7E, $7E
  plb
  plb
  plp
  rts

; ---- $D389: the picture slot update: for every slot below DP $00, the
; sub-pictures that changed since the last update are built again ($D4F7);
; a kind of $FF brings the slot's previous picture back.
at $D389
  php
  sep #$30
.a8
.i8
  stz $83
  stz $1D
  stz $1E
  stz $1F
  stz $7B
  here $D396
  lda $01
  beq slot_D39C
  inc $EA
slot_D39C:
  here $D39C
  ldx $83
  lda $02,x
  sta $20
  cmp $0D,x
  beq last_D3BA
  here $D3A6
  cmp #$FF
  bne from_zero_D3C2
  lda $0D,x
  sta $20
  sta $02,x
  here $D3B0
  jsr $D784
  lda a:$0A1C
  sta $07,x
  inc $1D,x
last_D3BA:
  here $D3BA
  lda $10,x
  cmp $07,x
  beq build_D3C7
  bmi counted_D3C4
from_zero_D3C2:
  here $D3C2
  lda #$FF
counted_D3C4:
  inc $7B
next_D3C6:
  here $D3C6
  inc a
build_D3C7:
  sta $21
  here $D3C9
  jsr $D4F7
  cmp $07,x
  bne next_D3C6
  here $D3D0
  lda $02,x
  sta $0D,x
  lda $07,x
  sta $10,x
  inc $83
  lda $83
  cmp $00
  bne slot_D39C
  here $D3E0
  lda a:$04B3
  sta $13
  plp
  rts
  here $D3E7

; STAND-IN: the masks of $D489, read as words at byte offsets 0-15.
at $D3ED
  .byte $FE, $FD, $FB, $F7, $EF, $DF, $BF, $7F, $FE, $FD, $FB, $F7, $EF, $DF, $BF, $7F, $FF

; ---- $D489: the words at pointer + n and pointer + n + 16 (pointer at
; DP $85) ANDed with the mask at $D3ED + (n + Y) mod 16.
at $D489
.a8
.i16
  phx
  phy
  pha
  php
  rep #$30
.a16
  and #$00FF
  tay
  clc
  here $D494
  adc $03,s
  and #$000F
  tax
  here $D49A
  lda [$85],y
  and a:$D3ED,x
  sta [$85],y
  here $D4A1
  tya
  clc
  adc #$0010
  tay
  here $D4A7
  lda [$85],y
  and a:$D3ED,x
  sta [$85],y
  here $D4AE
  plp
.a8
  pla
  ply
  plx
  rts
  here $D4B3

; ---- $D4F7: one cell picture: sub-picture DP $21 of the picture of kind
; DP $20 in slot DP $83. Per cell, plane A set writes the tile ($D66F),
; plane B alone clears it ($D6B3); every cell's tilemap entry gets its
; palette and priority ($D62D).
at $D4F7
.a8
.i8
  phk
  plb
  pha
  phx
  php
  sep #$20
  rep #$10
.i16
  here $D500
  lda $20
  cmp #$FF
  bne picture_D50A
  plp
.i8
  plx
  pla
  here $D509
  rts
picture_D50A:
.i16
  here $D50A
  jsr $D784
  jsr $D5BB
  rep #$30
.a16
  here $D512
  jsr $D6D0
  lda $1A
  sta $81
  sep #$20
  rep #$10
.a8
  here $D51D
  lda $18
  sta $80
  rep #$30
.a16
  lda $83
  and #$00FF
  asl a
  tax
  lda #$3800
  here $D52D
  adc a:$D58F,x
  sta $70
  sep #$20
  rep #$10
.a8
  here $D536
  lda #$00
  xba
  lda $83
  asl a
  asl a
  adc $21
  asl a
  here $D540
  rep #$30
.a16
  tax
  ldy $39,x
  sty $69
  ldy $51,x
  sty $6B
masks_D54B:
  here $D54B
  jsr $D597
  sep #$20
  rep #$10
.a8
  lda #$08
  sta $7F
cell_D556:
  here $D556
  asl $6D
  bcc keep_or_clear_D561
  jsr $D66F
  asl $6F
  bra next_tile_D568
keep_or_clear_D561:
  here $D561
  asl $6F
  bcc next_tile_D568
  jsr $D6B3
next_tile_D568:
  here $D568
  rep #$30
.a16
  clc
  lda $70
  adc #$0020
  sta $70
  here $D572
  jsr $D62D
  dec $81
  beq done_D58B
  sep #$20
  rep #$10
.a8
  here $D57D
  dec $7F
  bne cell_D556
  rep #$30
.a16
  inc $6B
  sep #$20
  rep #$10
.a8
  here $D589
  bra masks_D54B
done_D58B:
  here $D58B
  plp
.i8
  plx
  pla
  rts
  here $D58F
; STAND-IN: the slots' offsets in the tile buffer, a word for each of the
; slots 0 to 3.
  .word $0000, $0800, $1000, $1800

; ---- $D597: the mask bytes of the next eight cells: plane A to DP $6D,
; plane A AND plane B to DP $6E, plane B AND NOT plane A to DP $6F.
at $D597
  php
  sep #$20
  rep #$10
.a8
.i16
  ldx $6B
  here $D59E
  lda f:$0A8000,x
  sta $6D
  here $D5A4
  lda f:$0A830C,x
  sta $6E
  here $D5AA
  lda #$FF
  sec
  sbc $6D
  and $6E
  sta $6F
  here $D5B3
  lda $6D
  and $6E
  sta $6E
  plp
  rts
  here $D5BB

; ---- $D5BB: the tilemap entries of the picture through the WRAM port:
; consecutive tile words from the slot's first one, row by row from the
; placement's first entry, the priority bit and the buffer's high byte kept.
at $D5BB
.a8
.i16
  php
  phb
  sep #$20
  rep #$10
  phk
  plb
  lda #$00
  xba
  lda #$7E
  here $D5C8
  sta a:$2183
  lda $83
  asl a
  tax
  rep #$30
.a16
  here $D5D1
  lda a:$D627,x
  sta $74
  here $D5D6
  jsr $D6D0
  ldy $72
  sep #$20
  rep #$10
.a8
  here $D5DF
  ldx $1A
  lda $18
  sta $7F
  rep #$30
.a16
entry_D5E7:
  here $D5E7
  sty a:$2181
  iny
  lda $74
  sep #$20
  rep #$10
.a8
  here $D5F1
  sta a:$2180
  xba
  ora #$20
  ora a:$2180
  here $D5FA
  sty a:$2181
  iny
  sta a:$2180
  here $D601
  dex
  beq done_D624
  dec $7F
  bne next_D61E
  rep #$30
.a16
  here $D60A
  lda $72
  clc
  adc #$0040
  sta a:$2181
  sta $72
  tay
  sep #$20
  rep #$10
.a8
  here $D61A
  lda $18
  sta $7F
next_D61E:
  here $D61E
  rep #$30
.a16
  inc $74
  bra entry_D5E7
done_D624:
.a8
  here $D624
  plb
  plp
  rts
  here $D627
; STAND-IN: the first tile words of the slots 0 to 2.
  .word $0100, $0140, $0580

; ---- $D62D: the cell's palette and priority bits into the high byte of its
; tilemap entry at $7E:(DP $72 + 1) through the WRAM port, then DP $72 on
; to the next cell (a 32-entry tilemap row at the row's end).
at $D62D
  php
  sep #$20
  rep #$10
.a8
.i16
  ldy $72
  iny
  lda #$7E
  here $D637
  sta a:$2183
  lda $83
  asl a
  asl $6E
  adc #$00
  asl a
  asl a
  here $D643
  sty a:$2181
  ora a:$2180
  ora #$20
  sty a:$2181
  sta a:$2180
  here $D651
  lda #$00
  xba
  dec $80
  bne inside_D664
  lda $18
  sta $80
  lda #$21
  sec
  sbc $18
  asl a
  bra advance_D666
inside_D664:
  here $D664
  lda #$02
advance_D666:
  rep #$30
.a16
  clc
  adc $72
  sta $72
  plp
  rts
  here $D66F

; ---- $D66F: the cell's tile through the WRAM port to $7E:(DP $70) from
; 24 source bytes at DP $15:(DP $69): 16 as they are, then 8 each followed
; by a zero byte.
at $D66F
.a8
.i16
  phy
  php
  phb
  sep #$20
  rep #$10
  lda #$7E
  here $D678
  sta a:$2183
  ldx $70
  stx a:$2181
  here $D680
  lda $15
  pha
  plb
  ldx $69
  ldy #$0010
planes_D689:
  here $D689
  lda ($69)
  sep #$20
  rep #$10
.a8
  here $D68F
  sta a:$2180
  rep #$30
.a16
  inc $69
  dey
  bne planes_D689
  here $D699
  ldy #$0008
last_plane_D69C:
  here $D69C
  lda ($69)
  sep #$20
  rep #$10
.a8
  sta a:$2180
  stz a:$2180
  rep #$30
.a16
  here $D6AA
  inc $69
  dey
  bne last_plane_D69C
  plb
  plp
  ply
  rts
  here $D6B3

; ---- $D6B3: 32 zero bytes through the WRAM port into the cell's tile at
; $7E:(word at $0A70), with the direct page on the port registers.
at $D6B3
.a8
  php
  phd
  sep #$20
  rep #$10
  pea $2100
  pld
  here $D6BD
  lda #$00
  sta $83
  ldx a:$0A70
  stx $81
  lda #$20
clear_D6C8:
  here $D6C8
  stz $80
  dec a
  bne clear_D6C8
  pld
  plp
  rts
  here $D6D0

; ---- $D6D0: the placement of slot DP $83's picture: left column DP $16
; from the slot's column byte less half the width, top row DP $17 so that
; the last row is $0D (or $0C), the record copy, and DP $72 = the WRAM
; address of the first tilemap entry, $A800 + 2 x (32 x row + column).
at $D6D0
.a16
.i16
  php
  sep #$30
.a8
.i8
  ldx $83
  lda #$0D
  sec
  sbc $19
  inc a
  here $D6DB
  ldy $0A0A,x
  beq top_D6E6
  ldy $0A07,x
  beq top_D6E6
  dec a
top_D6E6:
  here $D6E6
  sta $17
  phx
  clc
  lda $00
  adc $00
  adc $00
  dec a
  dec a
  dec a
  here $D6F3
  adc $01,s
  tax
  lda $18
  lsr a
  pha
  here $D6FA
  lda $D72B,x
  sec
  sbc $01,s
  sta $16
  pla
  plx
  here $D704
  jsr $D734
  rep #$20
  sep #$10
.a16
  lda $17
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  asl a
  here $D715
  sep #$30
.a8
  clc
  adc $16
  xba
  adc #$00
  xba
  rep #$20
  sep #$10
.a16
  asl a
  clc
  adc #$A800
  sta $72
  plp
  rts
  here $D72B
; STAND-IN: the column bytes, three for each value of DP $00 from 1 on.
  .byte $04, $0A, $10, $06, $0C, $12, $08, $10, $18

; ---- $D734: the placement bytes $0A16-$0A19 into the slot's record at
; $0A2D + 4 x slot, by a block move.
at $D734
.a8
.i8
  phx
  php
  rep #$30
.a16
.i16
  lda $83
  and #$00FF
  asl a
  asl a
  adc #$0A2D
  tay
  ldx #$0A16
  lda #$0003
  here $D749
; STAND-IN: the move (destination bank $02, the work-RAM mirror), then the
; pulls of P and X and the return.
  .byte $54, $02, $02
  plp
  plx
  rts

; ---- $D784: the picture record of kind DP $20: the first key not below
; the kind; its eight data bytes go to $0A15-$0A1C by a block move.
at $D784
.a8
.i16
  pha
  phx
  php
  sep #$20
  rep #$10
  phk
  plb
  ldx #$0000
search_D790:
  here $D790
  lda $D7D3,x
  cmp $20
  bpl found_D7A5
  rep #$30
.a16
  txa
  clc
  adc #$0009
  tax
  sep #$20
  rep #$10
.a8
  bra search_D790
found_D7A5:
  here $D7A5
  rep #$30
.a16
  inx
  txa
  clc
  adc #$D7D3
  tax
  ldy #$0A15
  lda #$0007
  here $D7B4
; STAND-IN: the move (destination bank $02, the work-RAM mirror), then the
; pulls of P, X and A and the return.
  .byte $54, $02, $02
  plp
  plx
  pla
  rts

; STAND-IN: picture records, a key and eight data bytes each.
at $D7D3
  .byte $01, $0B, $00, $00, $04, $02, $10, $00, $01
  .byte $03, $0B, $00, $00, $02, $02, $04, $00, $00
  .byte $05, $0B, $00, $00, $03, $03, $09, $00, $02
  .byte $10, $0B, $00, $00, $08, $04, $20, $00, $03
  .byte $7F, $0B, $00, $00, $01, $01, $01, $00, $00
  here $D800
