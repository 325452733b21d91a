; Guest code of $01:F800-$FFFF as far as it is reconstructed: the map
; cursor set-up ($F978, $F986, $F9A0) and the position wrap ($FD51), the four
; metatile strip builders ($FA0C, $FAAF, $FB4A, $FBF0), the metatile
; expansion with its three entries ($FC8F, $FCA2, $FCC0), the tilemap address
; of a metatile cell ($FD25), the two tile set builds through the WRAM port
; ($FD7C, $FE0C), the mode index ($FE6C) and the lone return ($FE7A), the
; metatile fills ($FE89, $FE8D), the map draw ($FED5), the metatile row of
; the second tilemap ($FF4D), the row-pair upload table ($FF82, $FFAC) and
; the redraw around a position ($FFC2). Bytes marked STAND-IN are not the
; game's and are never compared with the game image.
.p816
.smart -
.segment "B01_F800"
.org $F800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; A coordinate wrap: a byte with bit 7 set counts as below zero and gets the
; size added; one at the size or above loses it once.
.macro wrap size
  .local below, done
  bpl below
  clc
  adc size
  bra done
below:
  cmp size
  bcc done
  sec
  sbc size
done:
.endmacro

; STAND-IN code at the interpreter-only dispatch rows.
at $F84A
  rts
at $F936
  rts

; ---- $F978: the strip variables for the start position at $192D, P kept.
at $F978
.a8
.i16
start_F978:
  php
  sep #$20
  ldx #$0000
  ldy $192D
  here $F981
  jsr cursor_F9A0
  here $F984
  plp
  here $F985
  rts

; ---- $F986: the start cell one step from the player's cell in the
; direction $19D7 (offset pairs at DB:$88C5), then $F9A0's set-up with X =
; 2 x direction.
ahead_F986:
  lda $19D7
  asl a
  rep #$20
.a16
  and #$0006
  tax
  lda $0E89
  sep #$20
.a8
  clc
  here $F996
  adc $88C5,x
  xba
  clc
  here $F99B
  adc $88C6,x
  xba
  tay
; ---- $F9A0: the position in Y wrapped into the map and stored as the map
; cursor, offset 0, the key from bit 3 of $19B4 and the entry bits of $1A52;
; X pushed for the rest of the routine.
cursor_F9A0:
  here $F9A0
  jsr wrap_FD51
  sty $1A31
  sty $1A2D
  ldy #$0000
  sty $1A2F
  lda $19B4
  asl a
  asl a
  asl a
  asl a
  and #$80
  sta $1A33
  lda $1A52
  sta $1A34
  here $F9C1
  phx
; STAND-IN for the code at $F9C2 (not translated): the rest of the routine.
; Its test form notes the map cursor and the row $19BF at $1F10 (the word
; $1F0E counts the bytes), pulls the pushed X and returns with X = the
; cursor one row further.
  here $F9C2
  .byte $42, $00
  jmp tail_F9C2

tail_F9C2:
  plx
  ldx $1F0E
  lda $1A31
  sta $1F10,x
  inx
  lda $1A32
  sta $1F10,x
  inx
  lda $19BF
  sta $1F10,x
  inx
  stx $1F0E
  rep #$20
.a16
  lda $1A31
  clc
  adc #$0100
  tax
  sep #$20
.a8
  rts

; ---- $FA0C: the row strip of the first tilemap: 17 metatiles from the map
; cursor into $0800/$0880, the cursor column moved on, the upload record at
; $19FA.
at $FA0C
row1_FA0C:
  ldy #$0000
@cell:
  here $FA0F
  phy
  ldy $1A31
  lda $1A33
  here $FA16
  jsr expand_FC8F
  here $FA19
  ply
  rep #$20
.a16
  lda $1A3D
  here $FA1F
  sta $0800,y
  lda $1A3F
  here $FA25
  sta $0802,y
  lda $1A41
  here $FA2B
  sta $0880,y
  lda $1A43
  here $FA31
  sta $0882,y
  sep #$20
.a8
  iny
  iny
  iny
  iny
  lda $1A31
  inc a
  cmp $1924
  bcc @keep
  sec
  sbc $1924
@keep:
  sta $1A31
  cpy #$0044
  bne @cell
  lda #$80
  sta $19FA
  rep #$20
.a16
  lda $19BD
  eor #$FFFF
  and #$000F
  inc a
  asl a
  asl a
  sta $1A0B
  sta $1A0D
  lda #$0044
  sec
  sbc $1A0B
  sta $1A0F
  sta $1A11
  lda #$0800
  sta $1A03
  clc
  adc $1A0B
  sta $1A07
  lda #$0880
  sta $1A05
  clc
  adc $1A0D
  sta $1A09
  here $FA8F
  jsr address_FD25
  sta $19FB
  clc
  adc #$0020
  sta $19FD
  eor #$0400
  and #$47C0
  sta $19FF
  clc
  adc #$0020
  sta $1A01
  sep #$20
.a8
  here $FAAE
  rts

; ---- $FAAF: the column strip of the first tilemap: 16 metatiles down from
; the map cursor, the cursor row moved on, the record at $19FA.
col1_FAAF:
  ldy #$0000
@cell:
  here $FAB2
  phy
  ldy $1A31
  lda $1A33
  here $FAB9
  jsr expand_FC8F
  here $FABC
  ply
  rep #$20
.a16
  lda $1A3D
  here $FAC2
  sta $0800,y
  lda $1A3F
  here $FAC8
  sta $0880,y
  lda $1A41
  here $FACE
  sta $0802,y
  lda $1A43
  here $FAD4
  sta $0882,y
  sep #$20
.a8
  iny
  iny
  iny
  iny
  lda $1A32
  inc a
  cmp $1925
  bcc @keep
  sec
  sbc $1925
@keep:
  sta $1A32
  cpy #$0040
  bne @cell
  lda #$81
  sta $19FA
  rep #$20
.a16
  lda $19BF
  eor #$FFFF
  and #$000F
  inc a
  asl a
  asl a
  sta $1A0B
  sta $1A0D
  lda #$0040
  sec
  sbc $1A0B
  sta $1A0F
  sta $1A11
  lda #$0800
  sta $1A03
  clc
  adc $1A0B
  sta $1A07
  lda #$0880
  sta $1A05
  clc
  adc $1A0D
  sta $1A09
  here $FB32
  jsr address_FD25
  sta $19FB
  inc a
  sta $19FD
  dec a
  and #$441E
  sta $19FF
  inc a
  sta $1A01
  sep #$20
.a8
  here $FB49
  rts

; ---- $FB4A: the row strip of the second tilemap ($0900/$0980, record
; $1A13, addresses ORed with $0800).
row2_FB4A:
  ldy #$0000
@cell:
  here $FB4D
  phy
  ldy $1A31
  lda $1A33
  here $FB54
  jsr expand_FC8F
  here $FB57
  ply
  rep #$20
.a16
  lda $1A3D
  here $FB5D
  sta $0900,y
  lda $1A3F
  here $FB63
  sta $0902,y
  lda $1A41
  here $FB69
  sta $0980,y
  lda $1A43
  here $FB6F
  sta $0982,y
  sep #$20
.a8
  iny
  iny
  iny
  iny
  lda $1A31
  inc a
  cmp $1924
  bcc @keep
  sec
  sbc $1924
@keep:
  sta $1A31
  cpy #$0044
  bne @cell
  lda #$80
  sta $1A13
  rep #$20
.a16
  lda $19BD
  eor #$FFFF
  and #$000F
  inc a
  asl a
  asl a
  sta $1A24
  sta $1A26
  lda #$0044
  sec
  sbc $1A24
  sta $1A28
  sta $1A2A
  lda #$0900
  sta $1A1C
  clc
  adc $1A24
  sta $1A20
  lda #$0980
  sta $1A1E
  clc
  adc $1A26
  sta $1A22
  here $FBCD
  jsr address_FD25
  ora #$0800
  sta $1A14
  clc
  adc #$0020
  sta $1A16
  eor #$0400
  and #$4FC0
  sta $1A18
  clc
  adc #$0020
  sta $1A1A
  sep #$20
.a8
  here $FBEF
  rts

; ---- $FBF0: the column strip of the second tilemap.
col2_FBF0:
  ldy #$0000
@cell:
  here $FBF3
  phy
  ldy $1A31
  lda $1A33
  here $FBFA
  jsr expand_FC8F
  here $FBFD
  ply
  rep #$20
.a16
  lda $1A3D
  here $FC03
  sta $0900,y
  lda $1A3F
  here $FC09
  sta $0980,y
  lda $1A41
  here $FC0F
  sta $0902,y
  lda $1A43
  here $FC15
  sta $0982,y
  sep #$20
.a8
  iny
  iny
  iny
  iny
  lda $1A32
  inc a
  cmp $1925
  bcc @keep
  sec
  sbc $1925
@keep:
  sta $1A32
  cpy #$0040
  bne @cell
  lda #$81
  sta $1A13
  rep #$20
.a16
  lda $19BF
  eor #$FFFF
  and #$000F
  inc a
  asl a
  asl a
  sta $1A24
  sta $1A26
  lda #$0040
  sec
  sbc $1A24
  sta $1A28
  sta $1A2A
  lda #$0900
  sta $1A1C
  clc
  adc $1A24
  sta $1A20
  lda #$0980
  sta $1A1E
  clc
  adc $1A26
  sta $1A22
  here $FC73
  jsr address_FD25
  ora #$0800
  sta $1A14
  inc a
  sta $1A16
  dec a
  clc
  and #$4C1E
  sta $1A18
  inc a
  sta $1A1A
  sep #$20
.a8
  here $FC8E
  rts

; ---- $FC8F: the metatile of the map cell in Y under the key in A: the row
; times the map width on the CPU's multiplier.
expand_FC8F:
  sta $1A3A
  rep #$20
.a16
  tya
  sep #$20
.a8
  xba
  here $FC98
  sta $4202
  lda $1924
  here $FC9E
  sta $4203
  xba
; ---- $FCA2: the cell index from the column in A, the product and the map
; offset; the map byte under the key (bit 7 apart: metatile 0).
cell_FCA2:
  here $FCA2
  rep #$20
.a16
  and #$003F
  clc
  here $FCA8
  adc $4216
  clc
  adc $1A2F
  tax
  lda #$0000
  sep #$20
.a8
  here $FCB5
  lda $7F8000,x
  eor $1A3A
  bpl metatile_FCC0
  lda #$80
; ---- $FCC0: the four tilemap entries of metatile A AND $7F at $1A3D-$1A44.
metatile_FCC0:
  here $FCC0
  rep #$20
.a16
  and #$007F
  tay
  asl a
  asl a
  tax
  here $FCC9
  lda $7FCEF4,x
  sta $1A35
  here $FCD0
  lda $7FCEF6,x
  sta $1A37
  here $FCD7
  sep #$20
.a8
  tyx
  here $FCDA
  lda $7FD0F4,x
  sta $1A39
  sta $1A3C
  bpl @tiles
  and #$70
  lsr a
  lsr a
  sta $1A3B
@tiles:
  here $FCED
  sep #$10
.i8
  ldy #$00
  tyx
@entry:
  here $FCF2
  lda $1A35,y
  here $FCF5
  sta $1A3D,x
  here $FCF8
  phx
  tax
  lsr $1A3C
  lda #$00
  ror a
  ror a                 ; the tile's flip bit as bit 6
  xba
  lda $1A39
  bmi @palette
  here $FD07
  lda $7FF274,x
  asl a
  asl a
  sta $1A3B
@palette:
  xba
  here $FD11
  plx
  ora $1A34
  ora $1A3B
  here $FD18
  sta $1A3E,x
  inx
  inx
  iny
  cpy #$04
  bne @entry
  here $FD22
  rep #$10
.i16
  here $FD24
  rts

; ---- $FD25: the tilemap word address of the metatile cell at column
; $19BD and row $19BF: the screen's base from DB:$FD4D, 2 per column, 64 per
; row (on the CPU's multiplier).
.a16
address_FD25:
  sep #$20
.a8
  ldx #$0000
  lda $19BF
  here $FD2D
  sta $4202
  lda #$40
  here $FD32
  sta $4203
  lda $19BD
  bit #$10
  beq @first
  inx
  inx
@first:
  asl a
  rep #$20
.a16
  and #$001E
  clc
  here $FD45
  adc $FD4D,x
  clc
  here $FD49
  adc $4216
  here $FD4C
  rts

; STAND-IN: the two base words at $FD4D-$FD50 (tests give them).
at $FD51
.a8
; ---- $FD51: the position word in Y wrapped into the map: the row against
; the height $1925, the column against the width $1924.
wrap_FD51:
  rep #$20
.a16
  tya
  sep #$20
.a8
  xba
  wrap $1925
  xba
  wrap $1924
  tay
  here $FD7B
  rts

; ---- $FD7C: the field's tile set at $7F:D274 through the WRAM port, 32
; tiles per slot $191A-$1921 (a blank block for bit 7), then one palette
; number per tile at $7F:F274. DB is $05 meanwhile.
at $FD7C
tiles_FD7C:
  phb
  lda #$05
  pha
  plb
  here $FD81
  ldx #$D274
  here $FD84
  stx $2181
  lda #$7F
  here $FD89
  sta $2183
  ldx #$0000
@slot:
  lda $191A,x
  bpl @block
  ldy #$0020
@blank:
  here $FD97
  jsr $E947
  dey
  bne @blank
  bra @next
@block:
  xba
  here $FDA0
  stz $211B
  lda #$03
  here $FDA5
  sta $211B
  xba
  here $FDA9
  sta $211C
  rep #$20
.a16
  lda #$8C80
  clc
  here $FDB2
  adc $2134
  tay
  sep #$20
.a8
  phx
  ldx #$0020
@tile:
  here $FDBC
  jsr $E90D
  dex
  bne @tile
  plx
@next:
  inx
  cpx #$0008
  bne @slot
  lda #$05
  pha
  plb
  ldx #$F274
  here $FDD0
  stx $2181
  ldx #$0000
@palettes:
  lda $191A,x
  phx
  here $FDDA
  sta $211B
  here $FDDD
  stz $211B
  lda #$10
  here $FDE2
  sta $211C
  here $FDE5
  ldy $2134
  ldx #$0010
@pair:
  lda $F280,y
  and #$07
  here $FDF0
  sta $2180
  lda $F280,y
  lsr a
  lsr a
  lsr a
  lsr a
  and #$07
  here $FDFC
  sta $2180
  iny
  dex
  bne @pair
  plx
  inx
  cpx #$0008
  bne @palettes
  plb
  here $FE0B
  rts

; ---- $FE0C: the fixed tile set at $7F:4000 from $04:9A20 (16 tiles) and
; $04:CA20 (80 tiles), then the tiles that the masks at $01:8A15 (or $8A21
; with bit 7 of $1910) name moved to the upper half of their palette.
tiles_FE0C:
  here $FE0C
  phb
  lda #$04
  pha
  plb
  here $FE11
  stz $2181
  ldx #$7F40
  here $FE17
  stx $2182
  ldy #$9A20
@first:
  here $FE1D
  jsr $E90D
  cpy #$9BA0
  bne @first
  ldy #$CA20
@second:
  here $FE28
  jsr $E90D
  cpy #$D1A0
  bne @second
  ldx #$0000
  lda $1910
  bpl @masks
  ldx #$000C
@masks:
  lda #$7F
  pha
  plb
  ldy #$4000
  lda #$0C
@byte:
  pha
  lda $018A15,x
  inx
  phx
  ldx #$0008
@bit:
  asl a
  pha
  bcc @keep
  phy
  here $FE53
  jsr $E930
  ply
@keep:
  rep #$20
.a16
  tya
  clc
  adc #$0020
  tay
  sep #$20
.a8
  pla
  dex
  bne @bit
  plx
  pla
  dec a
  bne @byte
  plb
  here $FE6B
  rts

; ---- $FE6C: X = 2 x the mode number $1A4C (B cleared first); the rest of
; the routine runs in the interpreter from $FE74.
mode_FE6C:
  here $FE6C
  lda #$00
  xba
  lda $1A4C
  asl a
  tax
; STAND-IN for the code at $FE74 (not translated): its test form notes X at
; $1F00 and returns.
  here $FE74
  .byte $42, $00
  stx $1F00
  rts

; ---- $FE7A: a return alone.
  here $FE7A
lone_FE7A:
  rts

; STAND-IN: $FE7B-$FE88 is not described here.

; ---- $FE89 and $FE8D: 32 ($FE89) or 64 ($FE8D) row pairs from VRAM $4800
; with the metatile $1A55: both row buffers filled once, then sent count
; times, $40 words further each time.
at $FE89
fill32_FE89:
  lda #$20
  bra fill_FE8F
fill64_FE8D:
  here $FE8D
  lda #$40
fill_FE8F:
  sta $1A2C
  lda $1A53
  sta $1A34
  lda $1A55
  here $FE9B
  jsr metatile_FCC0
  ldy #$0000
  rep #$20
.a16
@cell:
  lda $1A3D
  here $FEA6
  sta $0900,y
  lda $1A3F
  here $FEAC
  sta $0902,y
  lda $1A41
  here $FEB2
  sta $0980,y
  lda $1A43
  here $FEB8
  sta $0982,y
  iny
  iny
  iny
  iny
  cpy #$0040
  bne @cell
  here $FEC4
  sep #$20
.a8
  here $FEC6
  jsr preset_FF82
@send:
  here $FEC9
  jsr down_FFAC
  here $FECC
  jsr $8401
  dec $1A2C
  bne @send
  here $FED4
  rts

; ---- $FED5: 64 row pairs from the metatile map at $7F:9000, four blocks of
; 16 from the map indices at DB:$FF45; with mode 6 BG2 at VRAM $4800 and the
; cells $190C, $190E, $1A58, $1A59 (3, or 6 with game flag $E4).
draw_FED5:
  here $FED5
  lda $1A53
  sta $1A34
  here $FEDB
  jsr preset_FF82
  ldx #$0000
@block:
  rep #$20
.a16
  here $FEE3
  lda $FF45,x
  sta $1A2F
  sep #$20
.a8
  lda #$10
  sta $1A2C
  here $FEF0
  phx
@row:
  ldx $1A2F
  here $FEF4
  jsr block_FF4D
  here $FEF7
  jsr down_FFAC
  here $FEFA
  jsr $8401
  rep #$20
.a16
  lda $1A2F
  clc
  adc #$0020
  sta $1A2F
  sep #$20
.a8
  dec $1A2C
  bne @row
  here $FF10
  plx
  inx
  inx
  cpx #$0008
  bne @block
  lda $1A4C
  cmp #$06
  bne @done
  lda #$49
  here $FF21
  sta $2108
  ldx #$0004
  stx $190C
  ldx #$FFFF
  stx $190E
  lda #$E4
  here $FF32
  jsl $009776
  bne @set
  lda #$03
  bra @store
@set:
  lda #$06
@store:
  sta $1A58
  sta $1A59
@done:
  here $FF44
  rts

; STAND-IN: the block table at $FF45-$FF4C (tests give their own).
  .word $0000, $0010, $0200, $0210

; ---- $FF4D: one row of 16 metatiles from the map bytes at $7F:9000 + X into
; the second tilemap's buffer ($0900 upper, $0980 lower tile row).
at $FF4D
block_FF4D:
  ldy #$0000
@cell:
  here $FF50
  lda $7F9000,x
  phx
  phy
  here $FF56
  jsr metatile_FCC0
  ply
  plx
  rep #$20
.a16
  lda $1A3D
  sta $0900,y
  lda $1A3F
  sta $0902,y
  lda $1A41
  sta $0980,y
  lda $1A43
  sta $0982,y
  sep #$20
.a8
  inx
  iny
  iny
  iny
  iny
  cpy #$0040
  bne @cell
  here $FF81
  rts

; ---- $FF82: the VRAM transfer table preset for row-pair uploads: two slots
; of 64 bytes from the row buffers $0900 and $0980, slot 0 at VRAM $47C0.
preset_FF82:
  here $FF82
  lda #$80
  sta $1A13
  ldx #$0040
  stx $1A24
  stx $1A26
  ldx #$0000
  stx $1A28
  stx $1A2A
  ldx #$0900
  stx $1A1C
  ldx #$0980
  stx $1A1E
  ldx #$47C0
  stx $1A14
  here $FFAB
  rts

; ---- $FFAC: the upload one row pair further: $1A14 + $40, $1A16 that + $20.
down_FFAC:
  here $FFAC
  rep #$20
.a16
  lda $1A14
  clc
  adc #$0040
  sta $1A14
  clc
  adc #$0020
  sta $1A16
  sep #$20
.a8
  here $FFC1
  rts

; ---- $FFC2: the 13 metatile rows around the position $0E89/$0E8A drawn by
; $F978 and uploaded by $83BF, into row slots 15, 0, 1, ..., 11.
redraw_FFC2:
  here $FFC2
  lda $0E89
  sec
  sbc #$08
  sta $192D
  lda $0E8A
  sec
  sbc #$06
  sta $192E
  ldx #$000F
  stx $19BF
  ldx #$0000
  stx $19BD
@row:
  here $FFE0
  phx
  here $FFE1
  jsr start_F978
  here $FFE4
  jsr $83BF
  inc $192E
  here $FFEA
  plx
  stx $19BF
  inx
  cpx #$000D
  bne @row
  ldx #$0000
  stx $19BF
  here $FFFA
  rts

; STAND-IN: $FFFB-$FFFF is not described here.
