; Guest code of $01:A000-$A7FF as far as it is written: the end of the
; tile-block list set-up that begins at $9FAF in bank_01_9800.s, with the
; block move at $A00F (an entry of its own), and STAND-INs for the callers of
; other windows until the rest of this window's listing lands: the two list
; routines that the phase step $01:8A2D calls. Each saves DB, P and D, sets
; M=1 X=0, does nothing when its skip byte is $FF, and otherwise leaves a
; mark where the real routine works through its list; then it restores D, P
; and DB and returns by RTS, as its callers rely on.
.p816
.smart -
.segment "B01_A000"
.org $A000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $A000-$A080: the rest of $9FAF (which begins in bank_01_9800.s): the
; last shifts of the block number, the block move's registers, the move at
; $A00F (an entry of its own), the list's two VRAM addresses, the counters
; and the return.
.a16
.i16
  asl a
  asl a
  asl a
  here $A003
  clc
  adc #$D274
  tax
  here $A008
  phy
  phb
  here $A00A
  ldy $00
  lda #$007F
  here $A00F
; STAND-IN: the block move (its banks are game data) and the rest of the
; list loop up to $A01D.
  mvn #$0C, #$7F
  plb
  ply
  jmp lists_end_A01E
  at $A01E
lists_end_A01E:
  sep #$20
  rep #$10
.a8
  ldx #$FFFF
  stx $19DA
  stx $19DC
  here $A02B
  ldx $19D8
  lda #$00
  xba
  here $A031
  lda f:$0CD500,x
  cmp #$FF
  beq counters_A05A
  rep #$30
.a16
  asl a
  asl a
  asl a
  asl a
  here $A03F
  sta $19DA
  sep #$20
  rep #$10
.a8
  lda #$00
  xba
  here $A049
  lda f:$0CD501,x
  cmp #$FF
  beq counters_A05A
  rep #$30
.a16
  asl a
  asl a
  asl a
  asl a
  here $A057
  sta $19DC
counters_A05A:
  here $A05A
  rep #$30
  lda #$0000
  here $A05F
  sta f:$7FCEC8
  sta f:$7FCECA
  sta f:$7FCECC
  sta f:$7FCECE
  sta f:$7FCED0
  sta f:$7FCED2
  sta f:$7FCED4
  sta f:$7FCED6
  here $A07F
  pld
  rts

; ---- $A081: the field sprite update's gate: [$19A5] of 0 or 1 goes on at
; $A08B, anything else returns.
.a8
.i16
sprite_gate_A081:
  here $A081
  lda $19A5
  bmi @done
  here $A086
  cmp #$02
  bcc sprite_update_A08B
@done:
  here $A08A
  rts

; ---- $A08B: the mode choice: [$0E91] of 0 or 1 lays out the map objects
; ($01:E634, whose RTS returns from here); any other value places the 22
; object records through $A0D7 with D at $1A62.
sprite_update_A08B:
  here $A08B
  lda $0E91
  bne @not_0
  here $A090
  jmp $E634
@not_0:
  here $A093
  cmp #$01
  bne @records
  here $A097
  jmp $E634
@records:
  here $A09A
  phd
  pea $1A62
  pld
  here $A09F
  ldx $1908
  stx $00
  ldx $190A
  stx $02
  here $A0A9
  ldx #$0000
  stx $04
  stx $06
  stx $08
  here $A0B2
  ldy $A63A
@record:
  here $A0B5
  jsr object_sprite_A0D7
  here $A0B8
  rep #$20
.a16
  lda $04
  clc
  adc #$0004
  sta $04
  here $A0C2
  lda $06
  clc
  adc #$001A
  sta $06
  here $A0CA
  tax
  sep #$20
.a8
  here $A0CD
  inc $08
  lda $08
  cmp #$16
  bne @record
  here $A0D5
  pld
record_return_A0D6:
  here $A0D6
  rts

; ---- $A0D7: one object record at D+X as four 8x8 sprites: its coordinates
; moved by the deltas at $00/$02, its screen position from the signed
; display offsets, clipped at the screen edges into one of five tails.
object_sprite_A0D7:
  here $A0D7
  lda $10,x
  cmp #$FF
  beq record_return_A0D6
  here $A0DD
  cmp #$04
  beq record_return_A0D6
  here $A0E1
  rep #$20
.a16
  lda $23,x
  sec
  sbc $00
  and #$03FF
  sta $23,x
  here $A0ED
  lda $25,x
  sec
  sbc $02
  and #$03FF
  sta $25,x
  here $A0F7
  sep #$20
.a8
  lda $1E,x
  eor $19B4
  here $A0FE
  and #$08
  beq @shown
  here $A102
  jmp hidden_A186
@shown:
  here $A105
  lda #$00
  xba
  lda $19,x
  bpl @x_offset
  here $A10C
  xba
  dec a
  xba
@x_offset:
  here $A10F
  rep #$20
.a16
  clc
  adc $23,x
  sta $0A
  here $A116
  lda #$0000
  sep #$20
.a8
  lda $1A,x
  bpl @y_offset
  here $A11F
  xba
  dec a
  xba
@y_offset:
  here $A122
  rep #$20
.a16
  clc
  adc $25,x
  sta $0C
  here $A129
  rep #$20
  ldx $04
  ldy $A63C,x
  lda $A63A,x
  tax
  here $A134
  lda $0C
  cmp #$00E8
  bcc @columns
  here $A13B
  cmp #$03F8
  bcc hide_A191
@columns:
  here $A140
  lda $0A
  cmp #$00F8
  bcc both_A15E
  here $A147
  cmp #$0100
  bcc left_A1A8
  here $A14C
  cmp #$03F0
  bcc hide_A191
  here $A151
  cmp #$03F8
  bcc right_A1D3
  here $A156
  cmp #$0400
  bcs both_A15E
  here $A15B
  jmp wrapped_A1FF

.macro both_columns high
  sep #$20
.a8
  sta $0C00,x
  sta $0C08,x
  clc
  adc #$08
  sta $0C04,x
  sta $0C0C,x
  lda $0C
  sta $0C01,x
  sta $0C05,x
  clc
  adc #$08
  sta $0C09,x
  sta $0C0D,x
  lda #high
  sta $0C00,y
  rts
.endmacro

both_A15E:
  here $A15E
  both_columns $00
.a16
hidden_A186:
  here $A186
  rep #$20
  ldx $04
  ldy $A63C,x
  lda $A63A,x
  tax
hide_A191:
  here $A191
  lda #$E080
  sta $0C00,x
  sta $0C04,x
  sta $0C08,x
  sta $0C0C,x
  here $A1A0
  sep #$20
.a8
  lda #$55
  sta $0C00,y
  here $A1A7
  rts
left_A1A8:
  here $A1A8
  sep #$20
  sta $0C00,x
  sta $0C08,x
  here $A1B0
  lda #$80
  sta $0C04,x
  sta $0C0C,x
  here $A1B8
  lda $0C
  sta $0C01,x
  clc
  adc #$08
  sta $0C09,x
  here $A1C3
  lda #$E0
  sta $0C05,x
  sta $0C0D,x
  here $A1CB
  sep #$20
  lda #$44
  sta $0C00,y
  here $A1D2
  rts
right_A1D3:
  here $A1D3
  sep #$20
  clc
  adc #$08
  sta $0C04,x
  sta $0C0C,x
  here $A1DE
  lda #$80
  sta $0C00,x
  sta $0C08,x
  here $A1E6
  lda $0C
  sta $0C05,x
  clc
  adc #$08
  sta $0C0D,x
  here $A1F1
  lda #$E0
  sta $0C01,x
  sta $0C09,x
  here $A1F9
  lda #$55
  sta $0C00,y
  here $A1FE
  rts
wrapped_A1FF:
  here $A1FF
  both_columns $11
  here $A227

.macro list_stand_in skip, mark
  phb
  php
  phd
  sep #$20
  rep #$10
  lda skip
  cmp #$FF
  beq :+
  inc mark
: pld
  plp
  plb
  rts
.endmacro

; STAND-IN: $A2A6, the list of $19DE; the mark in $1CD7.
at $A2A6
.a8
.i16
  list_stand_in $19DF, $1CD7

; STAND-IN: $A34B, the list of $19E0; the mark in $1CE7.
at $A34B
  list_stand_in $19E1, $1CE7

; STAND-IN: the slot table of the 22 object records (game data): row n
; names OAM entries 16 + 4n to 19 + 4n and their high-table byte.
at $A63A
.repeat 22, n
  .word $0040 + 16 * n, $0204 + n
.endrepeat
