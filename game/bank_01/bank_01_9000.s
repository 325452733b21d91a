; Guest code of $01:9000-$97FF as far as it is reconstructed: the palette
; lookup ($9038), the tile column and row of the field position ($9058), the
; tile ahead ($907B), the map step ($90BD), the bank-$07 byte lookup ($90DD),
; the $0500 record ($912B), the walking step with its row drawing ($93C7 and
; its end at $93BD), the pose ($946C), the base graphic ($94CD), the sprite
; frame scripts ($9512, $9647, $9681), the 2x2 tilemap block build ($96D3)
; and upload ($973A), and the script walker $97FA, whose code runs on into
; bank_01_9800.s.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the other entries of the window ($914D, $9269, $9279, $92A2,
; $935D, $94ED, $953A, $95D8, $9779, $9787) are stand-ins that return at
; once and run in the interpreter.
.p816
.smart -
.segment "B01_9000"
.org $9000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; STAND-IN: $9000-$9037 are not described.

; ---- $9038: A's low byte := bits 0-2 of the byte at $7F:F274 + A's low byte.
at $9038
palette_9038:
.a8
.i16
  phx
  php
  sep #$20
  rep #$10
  here $903E
  xba
  pha
  xba
  rep #$30
.a16
  here $9043
  and #$00FF
  tax
  here $9047
  lda $7FF274,x
  and #$0007
  here $904E
  sep #$20
  rep #$10
.a8
  xba
  pla
  xba
  here $9055
  plp
  plx
  rts

; ---- $9058: $19BD := column, $19BF := the row after the position's row.
  here $9058
tile_9058:
  php
  rep #$30
.a16
  here $905B
  lda $1900
  and #$01F0
  lsr a
  lsr a
  lsr a
  lsr a
  here $9065
  sta $19BD
  lda $1902
  and #$00F0
  lsr a
  lsr a
  lsr a
  lsr a
  inc a
  here $9073
  and #$000F
  sta $19BF
  plp
.a8
  here $907A
  rts

; ---- $907B: the column and row one step in the direction [$19D7].
  here $907B
ahead_907B:
  pha
  phx
  php
  sep #$20
  rep #$10
  here $9082
  lda #$00
  xba
  lda $19D7
  asl a
  asl a
  tax
  here $908B
  rep #$30
.a16
  here $908D
  lda $0190AD,x
  clc
  adc $19BD
  and #$001F
  sta $19BD
  here $909B
  lda $0190AF,x
  clc
  adc $19BF
  and #$000F
  sta $19BF
  here $90A9
  plp
.a8
  plx
  pla
  rts
; STAND-IN: the column and row steps of the four directions (game data).
  here $90AD
  .word $0000, $FFFF, $0001, $0000, $0000, $0001, $FFFF, $0000

; ---- $90BD: the map position $0E89 one step in the direction [$19D7].
  here $90BD
step_90BD:
  phx
  php
  sep #$20
  rep #$10
  here $90C3
  ldx $0E89
  stx $192D
  here $90C9
  jsr $87E1
  ldx $192D
  stx $0E89
  here $90D2
  plp
  plx
  rts
; STAND-IN: the map steps of the four directions (game data).
  here $90D5
  .byte $00, $FF, $01, $00, $00, $01, $FF, $00

; ---- $90DD: A's low byte := the byte at $07:B013 + (A AND $FF) + [$19B5].
  here $90DD
lookup_90DD:
  phx
  php
  rep #$30
.a16
  here $90E1
  pha
  and #$00FF
  clc
  adc $19B5
  tax
  here $90EA
  pla
  sep #$20
  rep #$10
.a8
  here $90EF
  lda $07B013,x
  plp
  plx
  here $90F5
  rts

; STAND-IN: $90F6-$912A are not described.

; ---- $912B: the record at $0500.
at $912B
record_912B:
  php
  phx
  sep #$20
  rep #$10
  here $9131
  ldx #$0F08
  stx $0501
  lda $19F5
  sta $0500
  here $913D
  lda $19F6
  beq @out
  sta $050B
  lda #$F5
  sta $050A
@out:
  here $914A
  plx
  plp
  rts

; STAND-IN: the entries $914D, $9269, $9279, $92A2 and $935D (interpreted
; only) return at once; the rest of $914D-$93BC is not described.
  here $914D
  rts
at $9269
  rts
at $9279
  rts
at $92A2
  rts
at $935D
  rts

; ---- $93BD: the end of the walking step: bits $4030 of $008E, return.
at $93BD
walk_end_93BD:
  jsr $8B83
  here $93C0
  rts

; STAND-IN: $93C1-$93C6 are not described.

; ---- $93C7: the walking step, one background row per pass.
at $93C7
walk_93C7:
  phb
  jsr tile_9058
  here $93CB
  ldx $19BD
  stx $19C1
  ldx $19BF
  stx $19C3
  here $93D7
  jsr ahead_907B
  jsr $F986
  here $93DD
  lda #$02
  sta $1A46
  ldy #$000A
  sty $1991
  lda #$0F
  sta $1926
@pass:
  here $93ED
  jsr pose_946C
  jsr $82D9
  here $93F3
  rep #$30
.a16
  ldy $1991
  cpy #$0000
  here $93FB
  bmi @counted
  sep #$20
.a8
  here $93FF
  ldx $19C1
  stx $19BD
  ldx $19C3
  stx $19BF
  here $940B
  ldx $0E89
  phx
  stx $192D
  here $9412
  tyx
  lda $192E
  sec
  sbc #$05
  clc
  here $941A
  adc $0194E2,x
  sta $192E
  here $9421
  lda $0194E2,x
  pha
  here $9426
  lda $192D
  sec
  sbc #$08
  sta $192D
  here $942F
  lda #$00
  xba
  pla
  here $9433
  rep #$30
.a16
  clc
  adc $19BF
  and #$000F
  sta $19BF
  here $943F
  jsr $F978
  plx
  stx $0E89
  here $9446
  ldy $1991
  dey
  sty $1991
@counted:
  here $944D
  sep #$20
  rep #$10
.a8
  lda #$02
  sta $1A46
  here $9456
  lda $1926
  sec
  here $945A
  sbc $1928
  sta $1926
  here $9460
  bmi @done
  jmp @pass
@done:
  here $9465
  jsr step_90BD
  here $9468
  plb
  jmp walk_end_93BD

; ---- $946C: the pose of the walking object, drawn; then the velocity.
  here $946C
pose_946C:
  lda $1929
  bpl @base
  here $9471
  bit #$10
  bne @velocity
  ora #$10
  sta $1929
@base:
  here $947A
  lda #$00
  xba
  lda $0E8B
  asl a
  sta $192B
  here $9484
  lda $1929
  and #$0F
  cmp #$03
  bne @four
  here $948D
  lda #$10
  sta $192B
  bra @walking
@four:
  here $9494
  cmp #$04
  bne @five
  lda $192B
  clc
  adc #$12
  sta $192B
  bra @walking
@five:
  here $94A3
  cmp #$05
  bne @walking
  lda $192B
  lsr a
  clc
  adc #$0C
  sta $192B
@walking:
  here $94B1
  lda $1929
  bmi @plain
  here $94B6
  lda $1926
  and #$08
  lsr a
  lsr a
  lsr a
  clc
  adc $192B
@draw:
  here $94C2
  jsr $8CB0
@velocity:
  here $94C5
  jmp $8C84
@plain:
  here $94C8
  lda $192B
  bra @draw

; ---- $94CD: the walking object with its base graphic.
  here $94CD
base_94CD:
  lda $1929
  and #$0F
  cmp #$03
  bne @doubled
  here $94D6
  lda #$10
  bra @draw
@doubled:
  here $94DA
  lda $0E8B
  asl a
@draw:
  here $94DE
  jsr $8CB0
  rts
; STAND-IN: the eleven row offsets of the walking step (game data).
  here $94E2
  .byte $00, $01, $02, $03, $04, $05, $06, $07, $08, $09, $0A

; STAND-IN: the entry $94ED (interpreted only) returns at once; the rest of
; $94ED-$9511 is not described.
  here $94ED
  rts

; ---- $9512: a sprite frame script starts: cursor and second word.
at $9512
script_9512:
  sep #$20
  rep #$10
  php
  here $9517
  lda #$00
  sta $194B
  stz $1951
  here $951F
  xba
  lda $0E8B
  asl a
  tax
  rep #$30
.a16
  here $9527
  lda f:$00F3EC,x
  sta $194F
  here $952E
  lda f:$00F5E2,x
  sta $194D
  here $9535
  jsr $95D8
  plp
.a8
  here $9539
  rts

; STAND-IN: the entries $953A and $95D8 (interpreted only) return at once;
; the rest of $953A-$9646 is not described.
  here $953A
  rts
at $95D8
  rts

; ---- $9647: one frame of the script at the cursor $194D.
at $9647
frame_9647:
  php
  sep #$20
  rep #$10
  here $964C
  ldx $194D
@record:
  here $964F
  lda f:$00F5F2,x
  inx
  cmp #$FF
  beq @end
  here $9658
  cmp #$80
  beq @hide
  here $965C
  sta $1949
  lda #$0C
  sta $194A
  ldy $199D
  sty $192D
  here $966A
  jsr sprite_9681
  bra @record
@hide:
  here $966F
  lda f:$00F5F2,x
  inx
  sta $1949
  here $9677
  jsr $9EDD
  bra @record
@end:
  here $967C
  stx $194D
  plp
  here $9680
  rts

; ---- $9681: OAM shadow entry [$1949] from four script bytes at X.
  here $9681
sprite_9681:
  php
  rep #$30
.a16
  here $9684
  lda $1949
  jsr $9F27
  here $968A
  lda $1949
  and #$00FF
  asl a
  asl a
  clc
  adc #$0C00
  here $9696
  tay
  sep #$20
  rep #$10
.a8
  here $969B
  lda f:$00F5F2,x
  inx
  sta a:$0002,y
  here $96A3
  lda f:$00F5F2,x
  inx
  ora $194A
  ora $1A54
  sta a:$0003,y
  here $96B1
  lda f:$00F5F2,x
  inx
  clc
  adc $192D
  sta a:$0000,y
  here $96BD
  lda f:$00F5F2,x
  inx
  clc
  adc $192E
  sta a:$0001,y
  here $96C9
  plp
  rts

; STAND-IN: $96CB-$96D2 are not described.

; ---- $96D3: the four tilemap entries of the pending block at $1961.
at $96D3
block_96D3:
  phb
  php
  phd
  pea $195F
  pld
  here $96DA
  ldx #$0002
  ldy #$0000
@entry:
  here $96E0
  sep #$20
  rep #$10
  stz $00,x
  stz $01,x
  here $96E8
  lda $19C5,y
  sta $00,x
  here $96ED
  jsr palette_9038
  asl a
  asl a
  ora $1A52
  sta $01,x
  here $96F7
  lda $19C9
  bpl @mask
  and #$70
  lsr a
  lsr a
  lsr a
  lsr a
  here $9702
  ora $1A52
  sta $01,x
@mask:
  here $9707
  lda #$01
  cpy #$0000
  beq @bit
  asl a
  cpy #$0001
  beq @bit
  asl a
  cpy #$0002
  beq @bit
  asl a
@bit:
  here $971B
  sta $192B
  lda $19C9
  and $192B
  beq @next
  here $9726
  lda #$40
  ora $01,x
  sta $01,x
@next:
  here $972C
  iny
  cpy #$0004
  beq @out
  inx
  inx
  bra @entry
@out:
  here $9736
  pld
  plp
  plb
  rts

; ---- $973A: the pending block into VRAM; the record is emptied.
  here $973A
upload_973A:
  php
  phd
  ldx $195F
  cpx #$FFFF
  beq @out
  here $9744
  lda #$80
  sta $2115
  here $9749
  pea $195F
  pld
  rep #$30
.a16
  here $974F
  lda $00
  sta $2116
  lda $02
  sta $2118
  lda $04
  sta $2118
  here $975E
  lda $00
  clc
  adc #$0020
  sta $2116
  lda $06
  sta $2118
  lda $08
  sta $2118
  here $9771
  lda #$FFFF
  sta $00
@out:
  here $9776
  pld
  plp
.a8
  rts

; STAND-IN: the entries $9779 and $9787 (interpreted only) return at once;
; the rest of $9779-$97F9 is not described.
  here $9779
  rts
at $9787
  rts

; ---- $97FA: the sprite script at $00:F542 + [D+$22]; the routine goes on
; in bank_01_9800.s.
at $97FA
walker_97FA:
  php
  sep #$20
  rep #$10
  here $97FF
; LDX $22: its operand byte, $9800, starts the next window's listing.
  .byte $A6
  .assert * = $9800, error, "the window ends inside the LDX at $97FF"
