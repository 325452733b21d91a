; Guest code of $01:E000-$E7FF as far as it is reconstructed: the end of the
; cell-to-pixel routine $01:DFCC that runs over from the window before, the
; high-table preset ($E028), the keyed flag records at $0EE8 ($E05D, $E083,
; $E097), the keyed position records at $0F28 ($E19B, $E1D3), sprites 24-31
; and 52-55 ($E28B, $E339, $E372, $E404, $E43B, $E4C0, $E5E6) and the presets
; and sprite-builder calls ($E2CE, $E330, $E35B, $E392, $E61D), the map
; objects around the cell ($E634, whose loop $E6B2 is an entry), the reset of
; sprites 64-127 ($E741) and the tile build through the WRAM port ($E76B,
; $E7F5, whose end lies in bank_01_E800.s).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the routines that only the interpreter runs stand there as a
; lone RTS so that the interpreter returns from them.
.p816
.smart -
.segment "B01_E000"
.org $E000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- End of $01:DFCC (row half): the SBC $0E8A at $DFFE ends here with
; its high operand byte.
.a8
.i16
cell_row_DFCC_tail:
  .byte $0E
  here $E001
  bmi @row_negative
  asl a
  asl a
  asl a
  asl a
  clc
  adc $199E
  sta $1936
  here $E00E
  rts
@row_negative:
  here $E00F
  lda $0E8A
  sec
  sbc $1936
  asl a
  asl a
  asl a
  asl a
  sta $1936
  lda $199E
  sec
  sbc $1936
  sta $1936
  here $E027
  rts

; ---- $E028: X bit 8 set and the small size for sprites 24-31.
  here $E028
preset_high_E028:
  lda #$55
  sta $0E06
  sta $0E07
  here $E030
  rts

at $E031
  rts  ; STAND-IN: interpreter only

; ---- $E05D: claim the record of the key and set the flag whose number is
; the object byte at $1A8B + [$19E8].
at $E05D
.a8
.i16
flag_set_E05D:
  php
  jsr flag_find_E083
  lda $0E91
  here $E064
  sta $0EE8,x
  rep #$30
.a16
  txa
  clc
  adc #$0EE8
  inc a
  tay
  ldx $19E8
  here $E073
  lda $1A8B,x
  and #$00FF
  here $E079
  phd
  phy
  pld
  here $E07C
  jsl $00974E
  pld
  here $E081
  plp
.a8
  rts

; ---- $E083: the first record whose key byte is 0 or the key at $0E91.
flag_find_E083:
  here $E083
  ldx #$0000
@next:
  here $E086
  lda $0EE8,x
  beq @done
  cmp $0E91
  beq @done
  here $E090
  inx
  inx
  inx
  inx
  bra @next
@done:
  here $E096
  rts

; ---- $E097: test the flag whose number is [$19E6] in the key's record.
flag_test_E097:
  here $E097
  sep #$20
  rep #$10
  jsr flag_find_E083
  cmp #$00
  bne @record
  here $E0A2
  rts
@record:
  here $E0A3
  rep #$30
.a16
  txa
  clc
  adc #$0EE8
  inc a
  tay
  here $E0AC
  lda $19E6
  and #$00FF
  here $E0B2
  phd
  phy
  pld
  here $E0B5
  jsl $00975A
  pld
  here $E0BA
  sep #$20
.a8
  rep #$10
  inc a
  dec a
  here $E0C0
  rts

at $E0C1
  rts  ; STAND-IN: interpreter only
at $E138
  rts  ; STAND-IN: interpreter only
at $E145
  rts  ; STAND-IN: interpreter only

; ---- $E19B: one step of the object at Y in the direction at X, and its
; new position into the record of (key, object byte).
at $E19B
pos_step_E19B:
  phx
  phy
  here $E19D
  lda $1A7D,y
  clc
  here $E1A1
  adc f:$0190D5,x
  sta $1A7D,y
  here $E1A8
  lda $1A7E,y
  clc
  here $E1AC
  adc f:$0190D6,x
  here $E1B0
  sta $1A7E,y
  here $E1B3
  lda $1A8B,y
  pha
  here $E1B7
  jsr pos_find_E1D3
  pla
  here $E1BB
  sta $0F29,x
  lda $0E91
  here $E1C1
  sta $0F28,x
  here $E1C4
  lda $1A7D,y
  sta $0F2A,x
  here $E1CA
  lda $1A7E,y
  sta $0F2B,x
  here $E1D0
  ply
  plx
  rts

; ---- $E1D3: the record of (key, object byte in A), else the first free
; one, else $FFFF.
pos_find_E1D3:
  here $E1D3
  phy
  xba
  lda $0E91
  ldx #$0000
  ldy #$0008
@next:
  here $E1DE
  cmp $0F28,x
  bne @other_key
  here $E1E3
  xba
  cmp $0F29,x
  beq @done
  here $E1E9
  xba
@advance:
  here $E1EA
  inx
  inx
  inx
  inx
  dey
  bne @next
  here $E1F1
  ldx #$FFFF
@done:
  here $E1F4
  ply
  rts
@other_key:
  here $E1F6
  pha
  lda $0F28,x
  bne @taken
  here $E1FC
  pla
  bra @done
@taken:
  here $E1FF
  pla
  bra @advance

at $E202
  rts  ; STAND-IN: interpreter only

; ---- $E28B: tiles and attributes of sprites 52-55 and of sprites 28-31
; (tile $69 in four mirrorings).
at $E28B
tiles_E28B:
  lda #$0C
  ora $1A54
  xba
  here $E291
  lda $1926
  asl a
  asl a
  clc
  adc #$80
  tax
  here $E29A
  stx $0CD2
  inx
  stx $0CD6
  inx
  stx $0CDA
  inx
  stx $0CDE
  here $E2A9
  lda #$0C
  ora $1A54
  xba
  lda #$69
  tax
  stx $0C76
  here $E2B5
  xba
  ora #$80
  xba
  tax
  stx $0C7E
  here $E2BD
  xba
  ora #$40
  xba
  tax
  stx $0C7A
  here $E2C5
  xba
  and #$7F
  xba
  tax
  stx $0C72
  here $E2CD
  rts

; ---- $E2CE: the word of the table below for [$1926] into $1939.
preset_word_E2CE:
  here $E2CE
  lda #$00
  xba
  lda $1926
  asl a
  tax
  here $E2D6
  ldy $E2DD,x
  sty $1939
  here $E2DC
  rts
; STAND-IN: the word table (game data).
  .word $0000, $0101, $0202, $0303, $0404, $0505, $0606
  .word $0707, $0808, $0909, $0A0A, $0B0B, $0C0C
  here $E2F7
  rts  ; STAND-IN: interpreter only

; ---- $E330: the four-sprite builder for 2 x [$0E8B] with tile base $10.
at $E330
builder_E330:
  lda #$10
  sta $1993
  here $E335
  jsr $C450
  here $E338
  rts

; ---- $E339: sprite 29 at $1935/$1936 plus the offset pair at X.
builder_offset_E339:
  here $E339
  lda $1935
  clc
  here $E33D
  adc a:$0000,x
  sta $1937
  lda $1936
  clc
  here $E347
  adc a:$0001,x
  sta $1938
  here $E34D
  phx
  ldx $1937
  stx $0C74
  here $E354
  plx
  lda #$51
  sta $0E07
  here $E35A
  rts

; ---- $E35B: the four-sprite builder for the byte below at [$0E8B], with
; tile base $20.
builder_E35B:
  here $E35B
  lda #$00
  xba
  lda $0E8B
  tax
  lda #$20
  sta $1993
  here $E367
  lda $E36E,x
  here $E36A
  jsr $8CB0
  here $E36D
  rts
; STAND-IN: the pattern bytes (game data).
  .byte $00, $01, $02, $03

; ---- $E372: X and Y of sprites 52-55 to sprites 28-31.
copy_E372:
  here $E372
  php
  rep #$30
.a16
  lda $0CD0
  sta $0C70
  lda $0CD4
  sta $0C74
  lda $0CD8
  sta $0C78
  lda $0CDC
  sta $0C7C
  here $E38D
  plp
.a8
  stz $0E07
  here $E391
  rts

; ---- $E392: $0505-$0507 by [$1926].
preset_E392:
  here $E392
  phx
  ldx #$080F
  stx $0506
  here $E399
  ldx #$0006
  lda $1926
  beq @store
  ldx #$0008
@store:
  here $E3A4
  txa
  sta $0505
  here $E3A8
  plx
  rts

at $E3AA
  rts  ; STAND-IN: interpreter only
at $E3BC
  rts  ; STAND-IN: interpreter only
at $E3CE
  rts  ; STAND-IN: interpreter only
at $E3E6
  rts  ; STAND-IN: interpreter only

; ---- $E404, $E43B: four tiles from $70 or $74 on sprites 24-27, placed
; where sprites 52-55 are.
.macro square_tiles first_tile, base
  stz $0E06
  lda #$0C
  ora $1A54
  xba
  here base + $09
  lda #first_tile
  here base + $0B
  php
  rep #$30
.a16
  sta $0C62
  inc a
  sta $0C66
  inc a
  sta $0C6A
  inc a
  sta $0C6E
  here base + $1D
  lda $0CD0
  sta $0C60
  lda $0CD4
  sta $0C64
  lda $0CD8
  sta $0C68
  lda $0CDC
  sta $0C6C
  here base + $35
  plp
.a8
  rts
.endmacro

at $E404
square_E404:
  square_tiles $70, $E404
square_E43B:
  here $E43B
  square_tiles $74, $E43B

at $E48E
  rts  ; STAND-IN: interpreter only

; ---- $E4C0: sprites 24-27 one pixel apart.
at $E4C0
spread_E4C0:
  lda $0C60
  dec a
  sta $0C60
  here $E4C7
  lda $0C61
  dec a
  sta $0C61
  lda $0C64
  inc a
  sta $0C64
  lda $0C65
  dec a
  sta $0C65
  here $E4DC
  lda $0C68
  dec a
  sta $0C68
  lda $0C69
  inc a
  sta $0C69
  lda $0C6C
  inc a
  sta $0C6C
  lda $0C6D
  inc a
  sta $0C6D
  here $E4F8
  rts

at $E4FF
  rts  ; STAND-IN: interpreter only
at $E513
  rts  ; STAND-IN: interpreter only
at $E51A
  rts  ; STAND-IN: interpreter only
at $E520
  rts  ; STAND-IN: interpreter only
at $E58C
  rts  ; STAND-IN: interpreter only
at $E5CE
  rts  ; STAND-IN: interpreter only
at $E5D6
  rts  ; STAND-IN: interpreter only
at $E5DE
  rts  ; STAND-IN: interpreter only

; ---- $E5E6: move the square and place sprites 52-55 8 pixels apart.
at $E5E6
square_move_E5E6:
  lda $193B
  clc
  adc $1935
  sta $1935
  here $E5F0
  lda $193C
  clc
  adc $1936
  sta $1936
  here $E5FA
  php
  rep #$30
.a16
  lda $1935
  sta $0CD0
  here $E603
  clc
  adc #$0008
  sta $0CD4
  here $E60A
  clc
  adc #$0800
  sta $0CDC
  here $E611
  lda $1935
  clc
  adc #$0800
  sta $0CD8
  here $E61B
  plp
.a8
  rts

; ---- $E61D: the work area of the sprite list at $E634.
preset_list_E61D:
  here $E61D
  ldx $0E89
  stx $1CAE
  here $E623
  ldx #$FFE8
  stx $1CB0
  here $E629
  ldx #$FFF7
  stx $1CB2
  here $E62F
  txa
  sta $1CC0
  here $E633
  rts

; ---- $E634: the map objects around the recorded cell as sprites 64-127:
; when the walking object's cell differs from the recorded one (or a rebuild
; is asked for in $12), the offsets follow the movement, the window of 19
; columns and 13 rows is set up, $E741 resets the area and the loop at $E6B2
; places every object of the list at $07:EB44 that lies inside the window
; and whose game flag is set (or that names none). No entry of its own.
.a8
.i16
at $E634
map_objects_E634:
  phd
  phb
  lda #$07
  pha
  plb
  pea $1CAE
  pld
  here $E63E
  ldx $0E89
  cpx $00               ; the recorded cell
  bne @moved
  lda $12               ; a rebuild asked for
  bne @base
@exit:
  here $E649
  plb
  pld
  rts
@moved:
  here $E64C
  rep #$20
.a16
  lda $02
  sec
  sbc $1908
  sta $02
  tax
  lda $04
  sec
  sbc $190A
  sta $04
  and #$000F
  cmp #$0007
  bne @window
  txa
  and #$000F
  cmp #$0008
  bne @window
  lda $0E89
  sta $00
@base:
  here $E675
  ldx #$FFE8
  stx $02
  ldx #$FFF7
  stx $04
@window:
  here $E67F
  sep #$20
.a8
  stz $12
  lda $00
  sec
  sbc #$09
  sta $0A               ; column origin
  sta $06               ; first column shown
  bpl :+
  stz $06
: clc
  adc #$13
  sta $07               ; first column not shown
  lda $01
  sec
  sbc #$06
  sta $0B               ; row origin
  sta $08               ; first row shown
  bpl :+
  stz $08
: clc
  adc #$0D
  sta $09               ; first row not shown
  here $E6A7
  jsr $E741
  ldx #$0000
  txy
  stx $0E               ; high-table byte
  stx $10               ; position in it
; ---- $E6B2: one record of the list: bit 7 of the row byte ends it.
@record:
  here $E6B2
  lda $EB44,x
  bmi @exit
  cmp $08
  bcc @next
  cmp $09
  bcs @next
  sta $0D
  lda $EB45,x
  cmp $06
  bcc @next
  cmp $07
  bcs @next
  sta $0C
  lda $EB46,x           ; game flag, 0: none
  beq @place
  here $E6D3
  jsl $009776
  bne @place
@next:
  here $E6D9
  inx
  inx
  inx
  inx
  inx
  bra @record
@place:
  here $E6E0
  lda $0D
  sec
  sbc $0B
  rep #$20
.a16
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  adc $04
  sep #$20
.a8
  here $E6F2
  sta $0D01,y           ; y
  lda $0C
  sec
  sbc $0A
  rep #$20
.a16
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  adc $02
  and #$01FF
  sep #$20
.a8
  here $E70A
  sta $0D00,y           ; x, bit 8 kept in A's high byte
  lda $EB47,x
  sta $0D02,y
  lda $EB48,x
  sta $0D03,y
  xba
  bne @hi_done          ; x of 256 or more: the high-table byte stays
  phx
  ldx $10
  here $E71F
  lda $01E73D,x
  ldx $0E
  and $0E10,x
  sta $0E10,x
  plx
@hi_done:
  here $E72C
  lda $10
  inc a
  and #$03
  sta $10
  bne :+
  inc $0E
: iny
  iny
  iny
  iny
  here $E73B
  bra @next
; STAND-IN: the high-table masks of positions 0-3 (game data).
  here $E73D
  .byte $FC, $F3, $CF, $3F

; ---- $E741: sprites 64-127 reset: their entries all $01, their high-table
; bytes $FF.
  here $E741
reset_E741:
  rep #$20
.a16
  ldx #$0000
  ldy #$0040
  lda #$0101
@entry:
  here $E74C
  sta $0D00,x
  sta $0D02,x
  inx
  inx
  inx
  inx
  dey
  bne @entry
  tyx
  ldy #$0008
  lda #$FFFF
@high:
  here $E760
  sta $0E10,x
  inx
  inx
  dey
  bne @high
  sep #$20
.a8
  here $E76A
  rts

; ---- $E76B: the tiles of the command list at $01:E95E, then 144 tiles from
; $07:DDC4 and $E811 and $E7F5, through the WRAM port into bank $7F; nothing
; while [$0E91] is not 0. P, DB and D as at entry.
  here $E76B
tiles_E76B:
  php
  phb
  phd
  sep #$20
  rep #$10
  lda $0E91
  bne @done
  pea $2100
  pld
  ldx #$7F0E
  here $E77E
  stz $2181
  here $E781
  stx $2182             ; port address $7F:0E00
  lda #$04
  pha
  plb
  ldx #$0000
@list:
  here $E78B
  lda $01E95E,x
  inx
  cmp #$FF
  beq @fixed
  pha
  and #$3F
  here $E797
  sta $1B               ; $211B: 24 x n on the PPU's multiplier
  stz $1B
  lda #$18
  sta $1C
  rep #$20
.a16
  here $E7A1
  lda $34
  clc
  adc #$F5A0
  tay
  sep #$20
.a8
  pla
  asl a
  bcc @low
  asl a
  bcc @e899
  here $E7B1
  jsr $E846
  bra @list
@low:
  asl a
  bcc @e90d
  here $E7B9
  jsr $E8CD
  bra @list
@e899:
  here $E7BE
  jsr $E899
  bra @list
@e90d:
  here $E7C3
  jsr $E90D
  bra @list
@fixed:
  here $E7C8
  lda #$07
  pha
  plb
  ldy #$DDC4
  ldx #$1A00
  here $E7D2
  stx $81               ; port address $7F:1A00
  ldx #$0088
@first:
  here $E7D7
  jsr $E90D
  dex
  bne @first
  ldx #$2C00
  here $E7E0
  stx $81               ; port address $7F:2C00
  ldx #$0008
@second:
  here $E7E5
  jsr $E90D
  dex
  bne @second
  here $E7EB
  jsr $E811
  jsr $E7F5
@done:
  here $E7F1
  pld
  plb
  plp
  rts

; ---- $E7F5: 16 tiles from $04:F720 by $E90D to $7F:4200; DB left $04. Its
; code runs on into bank_01_E800.s.
  here $E7F5
tiles_E7F5:
  sep #$20
.a8
  lda #$04
  pha
  plb
  here $E7FB
  stz $2181
  ; LDX #$7F42: its operand's high byte is the first byte of bank_01_E800.s.
  .byte $A2, $42
