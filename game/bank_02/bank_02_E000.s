; Guest code of $02:E000-$E7FF as far as it is reconstructed: the end of the
; record unpack that starts at $DFE8, the block-move set-ups ($E021, $E095,
; $E0DB, $E48C, $E260), the four-tile expansion ($E056), the tile expansion
; step ($E1C3) with its tile writers ($E34E, $E3E4, $E454) and the bitplane-3
; rewrite ($E475), the tilemap block placement ($E4EB, $E523, $E536) and the
; slot update ($E745). Bytes marked STAND-IN are not the game's and are
; never compared with the game image; the rest of the window is filler.
.p816
.smart -
.segment "B02_E000"
.org $E000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- The rest of the record unpack entered at $DFE8: the last two bytes of
; its LDA $0CF715,X at $DFFE, then bytes 0-2 of the record to $0A9D-$0AA0.
  .byte $F7, $0C
.a16
.i16
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  sta $0A9D
  sep #$20
  rep #$10
.a8
  lda f:$0CF716,x
  sta $0A9F
  dec a
  lda f:$0CF717,x
  sta $0AA0
  plp
  rts
  here $E021

; ---- $E021: the parameter block template at $E04F to $0A8A.
.a8
.i8
  php
  rep #$30
.a16
.i16
  ldx #$E04F
  ldy #$0A8A
  lda #$0006
  here $E02D
; STAND-IN: the move (destination bank $02, the work-RAM mirror), then the
; pull of P and the return.
  .byte $54, $02, $02
  plp
  rts

; STAND-IN: the seven bytes the move carries.
at $E04F
  .byte $7E, $00, $90, $00, $00, $38, $06
  here $E056

; ---- $E056: the four tiles of the six-byte record A of $0C:EF85, each
; through the expansion step with the source $D785 + 24 x tile number.
.a8
.i16
  phx
  phy
  php
  sep #$20
  rep #$10
  sta $4202
  lda #$06
  jsl $00971E
  ldx $4216
  ldy #$0004
tile_E06C:
  here $E06C
  sep #$20
  rep #$10
  lda f:$0CEF85,x
  inx
  sta $4202
  lda #$18
  jsl $00971E
  rep #$30
.a16
  lda $4216
  clc
  adc #$D785
  sta $0A8B
  here $E08A
  jsl $02E1C3
  dey
  bne tile_E06C
  plp
  ply
  plx
  rts
  here $E095

; ---- $E095: the 16-byte record [$0AA0] of the table at $F285 to $C100,
; with the direct page at $0A00.
.a8
.i8
  php
  phb
  phd
  rep #$30
.a16
.i16
  pea $0A00
  pld
  lda #$00C0
  clc
  adc #$C040
  tay
  lda $0AA0
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  adc #$F285
  tax
  lda #$000F
  here $E0B7
; STAND-IN: the move (destination bank $7E), then the pulls of D, DB and P
; and the return.
  .byte $54, $7E, $02
  pld
  plb
  plp
  rts

; ---- $E0DB: the parameter block template at $E180 to $0A8A.
at $E0DB
.a8
.i16
  pha
  phx
  phy
  php
  sep #$20
  rep #$10
  ldx #$E180
  ldy #$0A8A
  lda #$00
  xba
  lda #$06
  here $E0EE
; STAND-IN: the move (destination bank $02, the work-RAM mirror), then the
; pulls of P, Y, X and A and the return.
  .byte $54, $02, $02
  plp
  ply
  plx
  pla
  rts

; STAND-IN: the seven bytes the move carries.
at $E180
  .byte $7F, $00, $A0, $01, $40, $20, $0A

; ---- $E1C3: one tile from the parameter block $0A8A-$0A90 through the WRAM
; port: the port address first when control bit 2 asks, then a blank tile
; (bit 1 clear), the translated (bit 3) or the plain expansion, bitplane 3
; rewritten when bit 4 asks; last both addresses move on by one tile.
at $E1C3
  phd
  pha
  phx
  phy
  php
  sep #$20
  rep #$10
.a8
.i16
  pea $2100
  pld
  phb
  lda $0A8A
  ldy $0A8B
  pha
  plb
  lda #$04
  trb $0A90
  beq mode_E1EA
  lda $0A8D
  here $E1E3
  sta $83
  ldx $0A8E
  stx $81
mode_E1EA:
  here $E1EA
  lda $0A90
  bit #$02
  bne expand_E1F6
  jsr $E34E
  bra done_E219
expand_E1F6:
  bit #$08
  beq plain_E1FF
  jsr $E3E4
  bra plane3_E202
plain_E1FF:
  here $E1FF
  jsr $E454
plane3_E202:
  lda $0A90
  bit #$10
  here $E207
  beq done_E219
  lda $0A8D
  ldy $0A8E
  clc
  and #$01
  adc #$7E
  pha
  plb
  here $E216
  jsr $E475
done_E219:
  here $E219
  plb
  rep #$20
.a16
  lda $0A8E
  clc
  adc #$0020
  sta $0A8E
  lda $0A8B
  clc
  adc #$0018
  sta $0A8B
  here $E230
  plp
  ply
  plx
  pla
  pld
  rtl
  here $E236

; STAND-IN: the translation table of the expansion at $E3E4: each byte with
; its bits in reverse order, but for the code that entry $2A is.
.repeat 42, i
  .byte ((i & 1) << 7) | ((i & 2) << 5) | ((i & 4) << 3) | ((i & 8) << 1) | ((i & 16) >> 1) | ((i & 32) >> 3) | ((i & 64) >> 5) | ((i & 128) >> 7)
.endrepeat
; STAND-IN: $E260, a no-op the generator does not translate, then the
; return.
  here $E260
  .byte $42, $00
  rts
.repeat 211, j
  .byte (((j + 45) & 1) << 7) | (((j + 45) & 2) << 5) | (((j + 45) & 4) << 3) | (((j + 45) & 8) << 1) | (((j + 45) & 16) >> 1) | (((j + 45) & 32) >> 3) | (((j + 45) & 64) >> 5) | (((j + 45) & 128) >> 7)
.endrepeat
  here $E336

; ---- $E34E: 32 zero bytes to DP $80 (the WRAM data port with D = $2100).
at $E34E
.a8
.i16
  php
  sep #$20
.repeat 32
  stz $80
.endrepeat
  here $E391
  plp
  rts

; ---- $E3E4: 24 source bytes at DB:Y through the table at $E236 to the port:
; 16 bytes, then 8 bytes each followed by a zero.
at $E3E4
  phx
  pea $2100
  pld
  lda #$00
  xba
  ldx #$0010
first_E3EF:
  phx
  lda a:$0000,y
  iny
  tax
  lda f:$02E236,x
  here $E3F9
  sta $80
  plx
  dex
  bne first_E3EF
  ldx #$0008
second_E402:
  phx
  lda a:$0000,y
  iny
  tax
  lda f:$02E236,x
  sta $80
  stz $80
  plx
  dex
  bne second_E402
  plx
  rts
  here $E416

; ---- $E454: the same 24 source bytes to the port unchanged.
at $E454
  phx
  pea $2100
  pld
  ldx #$0010
first_E45C:
  lda a:$0000,y
  iny
  here $E460
  sta $80
  dex
  bne first_E45C
  ldx #$0008
second_E468:
  lda a:$0000,y
  iny
  sta $80
  stz $80
  dex
  bne second_E468
  plx
  rts
  here $E475

; ---- $E475: bitplane 3 of the tile at DB:Y as the union of planes 0-2.
  phx
  ldx #$0008
row_E479:
  lda a:$0000,y
  ora a:$0010,y
  iny
  ora a:$0000,y
  sta a:$0010,y
  iny
  dex
  bne row_E479
  plx
  rts
  here $E48C

; ---- $E48C: the block record $0A97-$0A9A to $0A91-$0A94.
.a8
.i8
  pha
  phb
  phx
  phy
  php
  rep #$30
.a16
.i16
  ldx #$0A97
  ldy #$0A91
  lda #$0003
  here $E49C
; STAND-IN: the move (destination bank $02, the work-RAM mirror), then the
; pulls of P, Y, X, DB and A and the return.
  .byte $54, $02, $02
  plp
  ply
  plx
  plb
  pla
  rts

; ---- $E4EB: the block at column [$0A91], row [$0A92] of the tilemap at
; $7E:B800 gets the four entries of tile group [$0A94], with the flip bits
; of record [$96] (byte 4) and the palette base [$93].
at $E4EB
.a8
  pha
  phx
  phy
  php
  rep #$30
.a16
.i16
  lda $0A91
  and #$00FF
  tax
  lda $0A92
  and #$00FF
  tay
  jsr $E523
  here $E502
  sep #$20
  rep #$10
.a8
  lda $96
  here $E508
  sta $4202
  lda #$06
  jsl $00971E
  ldx $4216
  lda $93
  xba
  lda f:$0CEF89,x
  here $E51B
  jsr $E536
.a16
  plp
  ply
  plx
.a8
  pla
  rtl
  here $E523

; ---- $E523: Y = 2 x (32 x (2 x row Y + 1) + 2 x column X).
.a16
.i16
  pha
  phx
  tya
  asl a
  inc a
  asl a
  asl a
  asl a
  asl a
  asl a
  here $E52D
  adc $01,s
  adc $01,s
  asl a
  tay
  plx
  pla
  rts
  here $E536

; ---- $E536: the four entries of a block at $7E:B800 + Y, Y + 2, Y + $40,
; Y + $42: character $12D + 4 x [$0A94] + k, palette base B, the flip
; bits of T two at a time (A = B x 256 + T).
.a8
  sep #$20
  asl $0A94
  asl $0A94
  rep #$20
.a16
  pha
  pea $0000
entry_E544:
  here $E544
  sep #$20
.a8
  asl a
  xba
  lda #$00
  adc #$00
  asl a
  asl a
  asl a
  asl a
  here $E550
  adc $04,s
  xba
  asl a
  xba
  adc #$00
  asl a
  asl a
  xba
  pha
  rep #$20
.a16
  and #$FF00
  adc #$012D
  sep #$20
.a8
  adc $0A94
  inc $0A94
  xba
  adc #$00
  here $E56E
  phx
  tyx
  sta f:$7EB801,x
  xba
  sta f:$7EB800,x
  plx
  here $E57A
  lda $03,s
  inc a
  sta $03,s
  cmp #$04
  beq last_E598
  cmp #$02
  bne next_E591
  rep #$20
.a16
  tya
  clc
  adc #$003E
  tay
  bra pull_E593
next_E591:
  here $E591
  iny
  iny
pull_E593:
  sep #$20
.a8
  pla
  bra entry_E544
last_E598:
  here $E598
  sep #$20
  pla
  rep #$20
.a16
  pla
  pla
  rts
  here $E5A0

; STAND-IN: the two entries that only the interpreter runs.
at $E5AC
  rts
at $E60F
  rts

; ---- $E745: slots DP $B4-$B6 against the key at $E781: a slot holding the
; key collapses them to the key and two $FF; else each $24 becomes $42.
at $E745
.a8
.i8
  php
  sep #$20
  lda $E781
  cmp $B4
  beq match_E777
  cmp $B5
  beq match_E777
  cmp $B6
  beq match_E777
  lda $B4
  cmp #$24
  bne slot2_E761
  lda #$42
  sta $B4
slot2_E761:
  lda $B5
  cmp #$24
  bne slot3_E76B
  lda #$42
  sta $B5
slot3_E76B:
  lda $B6
  cmp #$24
  bne out_E775
  lda #$42
  sta $B6
out_E775:
  here $E775
  plp
  rts
match_E777:
  sta $B4
  lda #$FF
  sta $B5
  sta $B6
  bra out_E775
  here $E781
; STAND-IN: the key byte.
  .byte $37
