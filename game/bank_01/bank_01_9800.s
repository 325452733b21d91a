; Guest code of $01:9800-$9FFF as far as it is reconstructed: the end of the
; script walker that begins at $97FA in bank_01_9000.s, the OAM shadow slot
; routines ($9829, $9EDD, $9F27), the figure in four orientations ($98B3 up
; to its hand-over, $98C0, $98E2, $9904, $9926 with their common tail and
; the attribute writers $996C and $997C), the offset-table placement and the
; slot record ($9A7D, $9C97), the slot-base frame scripts ($9E94, $9F63) and
; the tile-block list set-up $9FAF, whose code runs on into bank_01_A000.s.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the other entries of the window ($9871, $998C, $9CF3, $9D60)
; are stand-ins that return at once and run in the interpreter.
.p816
.smart -
.segment "B01_9800"
.org $9800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $9800-$9828: the end of $97FA: the operand of its LDX $22, the loop
; over the script at $00:F542 + X and the return.
.a8
.i16
walker_9800:
  .byte $22
@record:
  here $9801
  lda f:$00F542,x
  inx
  cmp #$FF
  beq @end
  cmp #$80
  beq @escape
  here $980E
  sta $1E
  lda #$0C
  sta $1F
  here $9814
  jsr slot_fill_9829
  bra @record
@escape:
  here $9819
  lda f:$00F542,x
  inx
  sta $1E
  here $9820
  jsr slot_park_9EDD
  bra @record
@end:
  here $9825
  stx $22
  plp
  rts

; ---- $9829: slot [D+$1E] from the four record bytes at $00:F542 + X.
  here $9829
slot_fill_9829:
  php
  rep #$30
.a16
  here $982C
  lda $1E
  jsr slot_show_9F27
  here $9831
  lda $1E
  and #$00FF
  asl a
  asl a
  clc
  adc #$0C00
  here $983C
  tay
  sep #$20
  rep #$10
.a8
  here $9841
  lda f:$00F542,x
  inx
  sta a:$0002,y
  here $9849
  lda f:$00F542,x
  inx
  ora $194A
  ora $1A54
  sta a:$0003,y
  here $9857
  lda f:$00F542,x
  inx
  clc
  adc $199D
  sta a:$0000,y
  here $9863
  lda f:$00F542,x
  inx
  clc
  adc $199E
  sta a:$0001,y
  here $986F
  plp
  rts

; STAND-IN: the entry $9871 (interpreted only) returns at once; the rest of
; $9871-$98B2 holds the stand-in table of $98BC's jump.
  here $9871
  rts
at $9880
figure_table_9880:
  .word figure_98C0, figure_98E2, figure_9904, figure_9926

; ---- $98B3: the figure's selector doubled into X, Y := $0050; the rest
; runs in the interpreter.
at $98B3
select_98B3:
  xba
  lda #$00
  xba
  here $98B7
  asl a
  tax
  ldy #$0050
  here $98BC
; STAND-IN: the transfer at $98BC (a jump through the stand-in table) and
; the byte after it.
  jmp (figure_table_9880,x)
  rts

; ---- $98C0, $98E2, $9904, $9926: the figure in its four orientations.
.macro figure tile, attr, writer, t0, t1, u0, u1, attr2, tile2
  lda #tile
  xba
  lda #attr
  ora $1A54
  jsr writer
  sta a:t0,y
  sta a:t1,y
  inc a
  sta a:u0,y
  sta a:u1,y
  lda #attr2
  ora $1A54
  xba
  lda #tile2
.endmacro

  here $98C0
figure_98C0:
  figure $70, $8C, attr_996C, $0C02, $0C06, $0C0A, $0C0E, $0C, $78
  here $98E0
  bra figure_tail_9946
  here $98E2
figure_98E2:
  figure $74, $4C, attr_997C, $0C06, $0C0E, $0C02, $0C0A, $4C, $79
  here $9902
  bra figure_tail_9946
  here $9904
figure_9904:
  figure $70, $0C, attr_996C, $0C0A, $0C0E, $0C02, $0C06, $8C, $78
  here $9924
  bra figure_tail_9946
  here $9926
figure_9926:
  figure $74, $0C, attr_997C, $0C02, $0C0A, $0C06, $0C0E, $0C, $79
; The common tail: the ten fixed entries.
  here $9946
figure_tail_9946:
  php
  rep #$30
.a16
  ldx #$0060
  here $994C
  sta $0C02,x
  sta $0C06,x
  sta $0C0A,x
  sta $0C0E,x
  sta $0C12,x
  sta $0C16,x
  sta $0C1A,x
  sta $0C1E,x
  sta $0C72,x
  sta $0C76,x
  here $996A
  plp
.a8
  rts

; ---- $996C: the group's attributes, the second and fourth flipped
; horizontally; $997C: the third and fourth flipped vertically.
  here $996C
attr_996C:
  sta a:$0C03,y
  sta a:$0C0B,y
  ora #$40
  sta a:$0C07,y
  sta a:$0C0F,y
  xba
  here $997B
  rts
attr_997C:
  sta a:$0C03,y
  sta a:$0C07,y
  ora #$80
  sta a:$0C0B,y
  sta a:$0C0F,y
  xba
  here $998B
  rts

; STAND-IN: the entry $998C (interpreted only) returns at once; the rest of
; $998C-$9A7C is not described.
  here $998C
  rts

; ---- $9A7D: one entry placed from the offset tables by [$1940], [$1939].
at $9A7D
place_9A7D:
  lda #$00
  xba
  lda $1940
  cmp #$05
  here $9A85
  bcc @out
  sec
  sbc #$05
  lsr a
  sta $1945
  here $9A8E
  lda $1939
  asl a
  tax
  here $9A93
  lda $9ACF,x
  clc
  adc $1943
  sta $1946
  here $9A9D
  lda $9AD0,x
  clc
  adc $1944
  sta $1947
  here $9AA7
  lda #$00
  xba
  lda $1945
  tay
  here $9AAE
  lda $9AD7,y
  tax
  lda $1946
  here $9AB5
  sta $0C00,x
  lda $1947
  here $9ABB
  sta $0C01,x
  here $9ABE
  lda #$02
  xba
  here $9AC1
  lda $9AE5,y
  tax
  here $9AC5
  lda $9AF3,y
  and $0C00,x
  sta $0C00,x
@out:
  here $9ACE
  rts
; STAND-IN: the four offset pairs, the low-table offsets, the high-table
; bytes and the masks of the slots (game data), and the rest of
; $9ACF-$9C96.
  here $9ACF
  .byte $00, $00, $08, $00, $00, $08, $F8, $F8
  here $9AD7
  .byte $40, $44, $48, $4C, $50, $54, $58, $5C, $60, $64, $68, $6C, $70, $74
  here $9AE5
  .byte $04, $04, $04, $04, $05, $05, $05, $05, $06, $06, $06, $06, $07, $07
  here $9AF3
  .byte $FE, $FB, $EF, $BF, $FE, $FB, $EF, $BF, $FE, $FB, $EF, $BF, $FE, $FB

; ---- $9C97: the slot record $1949-$194B and its copy at $0505.
at $9C97
record_9C97:
  lda $1939
  cmp #$01
  beq @one
  cmp #$03
  beq @three
  lda #$88
@store:
  here $9CA4
  sta $0507
  sta $194B
  here $9CAA
  lda $1935
  inc a
  inc a
  inc a
  asl a
  asl a
  asl a
  asl a
  ora #$0F
  here $9CB6
  sta $0506
  sta $194A
  here $9CBC
  lda #$04
  sta $0505
  sta $1949
  here $9CC4
  rts
@one:
  here $9CC5
  lda #$8D
  bra @store
@three:
  here $9CC9
  lda #$83
  bra @store

; STAND-IN: the entries $9CF3 and $9D60 (interpreted only) return at once;
; the rest of $9CCD-$9E93 is not described.
at $9CF3
  rts
at $9D60
  rts

; ---- $9E94: one frame of the script at $00:F420 + [$194D], the sprite
; numbers raised by the base slot [$1994] / 4.
at $9E94
frame_9E94:
  php
  sep #$20
  rep #$10
  here $9E99
  ldx $194D
@record:
  here $9E9C
  lda f:$00F420,x
  inx
  cmp #$FF
  beq @end
  here $9EA5
  cmp #$80
  beq @hide
  here $9EA9
  sta $1949
  lda $1994
  lsr a
  lsr a
  clc
  adc $1949
  sta $1949
  here $9EB8
  lda #$0C
  sta $194A
  here $9EBD
  jsr sprite_9F63
  bra @record
@hide:
  here $9EC2
  lda f:$00F420,x
  inx
  sta $1949
  lda $1994
  lsr a
  lsr a
  clc
  adc $1949
  here $9ED3
  jsr slot_park_9EDD
  bra @record
@end:
  here $9ED8
  stx $194D
  plp
  here $9EDC
  rts

; ---- $9EDD: slot A parked: its four bytes 0 and its X bit 8 set.
  here $9EDD
slot_park_9EDD:
  phx
  phy
  php
  here $9EE0
  rep #$30
.a16
  and #$00FF
  pha
  pha
  here $9EE7
  and #$0003
  tay
  pla
  lsr a
  lsr a
  clc
  adc #$0200
  tax
  here $9EF3
  sep #$20
  rep #$10
.a8
  here $9EF7
  lda #$01
  cpy #$0000
  beq @bit
  asl a
  asl a
  cpy #$0001
  beq @bit
  asl a
  asl a
  cpy #$0002
  beq @bit
  asl a
  asl a
@bit:
  here $9F0E
  ora $0C00,x
  sta $0C00,x
  here $9F14
  rep #$30
.a16
  pla
  asl a
  asl a
  tax
  here $9F1A
  lda #$0000
  sta $0C00,x
  sta $0C02,x
  here $9F23
  plp
.a8
  ply
  plx
  rts

; ---- $9F27: slot A's X bit 8 cleared.
  here $9F27
slot_show_9F27:
.a16
  phx
  phy
  php
  here $9F2A
  rep #$30
  and #$00FF
  pha
  here $9F30
  and #$0003
  tay
  pla
  lsr a
  lsr a
  clc
  adc #$0200
  tax
  here $9F3C
  sep #$20
  rep #$10
.a8
  here $9F40
  lda #$01
  cpy #$0000
  beq @bit
  asl a
  asl a
  cpy #$0001
  beq @bit
  asl a
  asl a
  cpy #$0002
  beq @bit
  asl a
  asl a
@bit:
  here $9F57
  eor #$FF
  and $0C00,x
  sta $0C00,x
  here $9F5F
  plp
  ply
  plx
  rts

; ---- $9F63: OAM shadow entry [$1949] from four script bytes at $00:F420 + X.
  here $9F63
sprite_9F63:
  php
  rep #$30
.a16
  here $9F66
  lda $1949
  jsr slot_show_9F27
  here $9F6C
  lda $1949
  and #$00FF
  asl a
  asl a
  clc
  adc #$0C00
  tay
  here $9F79
  sep #$20
  rep #$10
.a8
  here $9F7D
  lda f:$00F420,x
  inx
  sta a:$0002,y
  here $9F85
  lda f:$00F420,x
  inx
  ora $194A
  ora $1A54
  sta a:$0003,y
  here $9F93
  lda f:$00F420,x
  inx
  clc
  adc f:$00199D
  sta a:$0000,y
  here $9FA0
  lda f:$00F420,x
  inx
  clc
  adc f:$00199E
  sta a:$0001,y
  here $9FAD
  plp
  rts

; ---- $9FAF: the tile-block list of [$1913] >> 4; the routine goes on in
; bank_01_A000.s.
  here $9FAF
lists_9FAF:
  phd
  sep #$20
  rep #$10
  here $9FB4
  pea $1973
  pld
  here $9FB8
  lda #$FF
  sta $19AB
  here $9FBD
  lda $1913
  and #$F0
  lsr a
  lsr a
  lsr a
  lsr a
  here $9FC6
  sta $00
  bne @list
  here $9FCA
  jmp $A05A
@list:
  here $9FCD
  stz $19AB
  rep #$30
.a16
  and #$003F
  asl a
  tax
  here $9FD7
  lda f:$0CD4E4,x
  sta $19D8
  here $9FDE
  sta $02
  lda #$CDC8
  here $9FE3
  sta $00
  ldy #$0002
  sep #$20
  rep #$10
.a8
  here $9FEC
  lda #$00
  xba
  here $9FEF
  ldx $02
  here $9FF1
  lda f:$0CD500,x
  inx
  here $9FF6
  stx $02
  cmp #$FF
  here $9FFA
  beq $A01E
  rep #$30
.a16
  here $9FFE
  asl a
  asl a
; ASL A (three more): the next window's listing goes on with them.
  .assert * = $A000, error, "the window ends inside the shifts of $9FFE"
