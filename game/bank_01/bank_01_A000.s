; Guest code of $01:A000-$A7FF: the end of the tile-block list set-up that
; begins at $9FAF in bank_01_9800.s, with the block move at $A00F (an entry of
; its own); the field sprite update ($A081, $A08B, $A0D7); the colour-cycle
; set selection ($A227) and the two colour-cycling routines ($A2A6, $A34B);
; the field set-up sequences ($A3F0, $A404) with the bank-$7F clear ($A423);
; the batch copy ($A5AA); the object list load ($A692) and the record build
; ($A6F2, $A6FC, which runs on to $A807 in bank_01_A800.s). Bytes marked
; STAND-IN are not the game's and are never compared with the game image.
; Where the routine's facts fix only the effect, the encoding chosen here is
; one of several with the same length and effect.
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

; ---- $A227: the colour-cycle sets: both off, then (with bit 5 of $1913's
; companion $1914) the pair of set offsets that the low nibble of $1913 names
; in bank $0C; the fourteen slot words of both sets cleared. P is restored.
cycle_sets_A227:
  here $A227
  php
  sep #$20
  rep #$10
.a8
.i16
  ldx #$FFFF
  stx $19DE
  stx $19E0
  here $A235
  lda $1914
  bit #$20
  beq @slots
  here $A23C
  lda #$00
  xba
  lda $1913
  and #$0F
  asl a
  tax
  here $A246
  lda f:$0CD666,x
  here $A24A
  phx
  asl a
  tax
  here $A24D
  rep #$30
.a16
  lda f:$0CD686,x
  sta $19DE
  here $A256
  plx
  lda f:$0CD667,x
  and #$000F
  asl a
  tax
  here $A260
  lda f:$0CD727,x
  sta $19E0
@slots:
  here $A267
  rep #$30
  lda #$0000
.repeat 14, i
  sta f:$7FCED8 + 2 * i
.endrepeat
  here $A2A4
  plp
.a8
  rts

; ---- $A2A6 and $A34B: one colour-cycle set of seven slots each. For every
; slot whose timer has reached its record's period: the timer zeroed, the
; colour of its current frame written into the set's colour block, the frame
; stepped (back to 0 past the record's last frame). D = $1CD7 is the scratch
; record: +0 slot offset, +2 record offset, +4 period / next frame, +6 slots
; left. DB, P and D come back at the exit.
.macro cycle_set offset, records, timers, colours, exit, head, next
  phb
  php
  phd
  sep #$20
  rep #$10
.a8
.i16
  lda offset + 1
  cmp #$FF
  beq exit
  pea $1CD7
  pld
  ldx #$0007
  stx $06
  ldx #$0000
  stx $00
  ldx offset
  stx $02
  bpl head
exit:
  pld
  plp
  plb
  rts
head:
  sep #$20
  rep #$10
  ldx $02
  lda f:records,x
  cmp #$FF
  beq next
  sta $04
  ldx $00
  lda f:timers,x
  cmp $04
  bcc next
  lda #$00
  sta f:timers,x
  lda #$00
  xba
  lda f:timers + 1,x
  rep #$20
.a16
  clc
  adc $02
  tax
  sep #$20
.a8
  lda #$00
  xba
  lda f:records + 2,x
  rep #$20
.a16
  asl a
  tax
  lda f:$058A80,x
  ldx $00
  sta f:colours,x
  sep #$20
.a8
  lda f:timers + 1,x
  inc a
  sta $04
  phx
  ldx $02
  lda f:records + 1,x
  plx
  cmp $04
  bcs :+
  stz $04
: lda $04
  sta f:timers + 1,x
next:
  dec $06
  bne :+
  jmp exit
: ldx $00
  inx
  inx
  stx $00
  ldx $02
: lda f:records,x
  inx
  cmp #$FF
  bne :-
  stx $02
  jmp head
.endmacro

cycle_A_A2A6:
  here $A2A6
  cycle_set $19DE, $0CD694, $7FCED8, $7FC5FA, exit_A2C9, head_A2CD, next_A32E
  here $A34B
cycle_B_A34B:
  cycle_set $19E0, $0CD72F, $7FCEE6, $7FC52A, exit_A36E, head_A372, next_A3D3
  here $A3F0

; ---- $A3F0 and $A404: the field set-up sequences (nothing while bit 15 of
; $19B9 is set): the bank-$7F clear and the cell set-up; the longer one also
; loads the object list and sets the records up for display, then resets
; the group selector $1A71. P and DB come back.
setup_short_A3F0:
  here $A3F0
  php
  phb
  rep #$30
.a16
  lda $19B9
  bmi @done
  here $A3F9
  sep #$20
.a8
  jsr clear_7F_A423
  here $A3FE
  jsr $A9EE
@done:
  here $A401
  plb
  plp
  rts

setup_long_A404:
  here $A404
  php
  phb
  rep #$30
.a16
  lda $19B9
  bmi @done
  here $A40D
  sep #$20
.a8
  jsr clear_7F_A423
  here $A412
  jsr object_list_A692
  here $A415
  jsr $A947
  here $A418
  jsr $A9EE
  here $A41B
  sep #$20
  stz $1A71
@done:
  here $A420
  plb
  plp
  rts

; ---- $A423: clears $7F:0000-$7F:3E00: a zero word, then a block move that
; carries it forward (D = $192B, the caller's D and DB on the stack).
clear_7F_A423:
  here $A423
  rep #$30
.a16
.i16
  phd
  pea $192B
  pld
  phb
  here $A42B
  lda #$0000
  sta f:$7F0000
  here $A432
  ldx #$0000
  ldy #$0001
  lda #$3DFF
  here $A43B
; STAND-IN: the block move and the rest of the routine up to its return,
; which comes back with M=0 and X=0.
  mvn #$7F, #$7F
  plb
  pld
  rts

; ---- $A5AA: 128 copy steps ($A901) over the records $BE20 + 24k to
; $1E00 + 32k, with D = $192B, the copy step's parameter block.
at $A5AA
.a8
.i16
batch_copy_A5AA:
  here $A5AA
  php
  phd
  pea $192B
  pld
  here $A5B0
  ldx #$BE20
  stx $02
  lda #$04
  sta $06
  lda #$7F
  sta $07
  here $A5BD
  rep #$30
.a16
  lda #$1E00
  sta $04
  ldy #$0080
@step:
  here $A5C7
  jsr $A901
  here $A5CA
  lda $02
  clc
  adc #$0018
  sta $02
  here $A5D2
  lda $04
  clc
  adc #$0020
  sta $04
  here $A5DA
  dey
  bne @step
  here $A5DD
  pld
  plp
.a8
  rts

; STAND-IN: the destination offsets of the selected block copy $01:A865
; (game data), one word per slot.
  here $A5E0
.repeat 45, k
  .word $1E00 + $0100 * k
.endrepeat

; STAND-IN: the slot table of the 22 object records (game data): row n
; names OAM entries 16 + 4n to 19 + 4n and their high-table byte.
  here $A63A
.repeat 22, n
  .word $0040 + 16 * n, $0204 + n
.endrepeat

; ---- $A692: the object list load: the record table cleared ($AF56), then
; every list entry from byte 8 numbered and, when it passes the placement
; test, built into the next record ($A6F2) with its four tile words equal.
; D = $1A72 throughout.
object_list_A692:
  here $A692
  sep #$20
  rep #$10
.a8
.i16
  phd
  pea $1A72
  pld
  here $A69B
  ldx #$0000
  stx $1939
  here $A6A1
  jsr $AF56
  here $A6A4
  sep #$20
  rep #$10
  lda #$FF
  sta $193B
  lda #$08
  sta $1935
@entry:
  here $A6B2
  sep #$20
  rep #$10
.a8
  inc $193B
  lda $1935
  here $A6BC
  jsr $90DD
  cmp #$FF
  beq @done
  here $A6C3
  jsr record_A6F2
  here $A6C6
  bcs @stepped_over
  rep #$30
.a16
  ldx $1939
  here $A6CD
  lda $01,x
  sta $03,x
  sta $05,x
  sta $07,x
  here $A6D5
  lda $1939
  clc
  adc #$001A
  sta $1939
  here $A6DF
  bra @entry
@stepped_over:
  here $A6E1
.a8
  sep #$20
  rep #$10
  lda $1935
  clc
  adc #$07
  sta $1935
  here $A6EE
  bra @entry
@done:
  here $A6F0
  pld
  rts

; ---- $A6F2: the placement test ($B078) of the entry under the cursor; an
; entry that passes becomes the record at [$1939] ($A6FC).
record_A6F2:
  here $A6F2
  stz $1948
  jsr $B078
  here $A6F8
  bcc record_fill_A6FC
  sec
  rts

; ---- $A6FC: the record at D + [$1939] from the list entry under the cursor
; (bytes 1-6, read through $90DD), the object type table at $0B:87E4 and the
; position override ($E1D3); the cursor ends on the next entry. The routine
; ends at $A807 in bank_01_A800.s.
record_fill_A6FC:
  here $A6FC
  sep #$20
  rep #$10
  ldx $1939
  here $A703
  stz $00,x
  lda $193B
  sta $19,x
  here $A70A
  inc $1935
  lda $1935
  here $A710
  jsr $90DD
  sta $0F,x
  here $A715
  inc $1935
  lda $1935
  here $A71B
  jsr $90DD
  sta $193F
  and #$3F
  here $A723
  sta $0C,x
  inc $1935
  lda $1935
  here $A72B
  jsr $90DD
  sta $192B
  and #$3F
  here $A733
  sta $0B,x
  lda $192B
  and #$C0
  lsr a
  lsr a
  here $A73C
  pha
  lda $1948
  beq @straight
  here $A742
  pla
  clc
  adc #$10
  and #$30
  here $A748
  bra @direction
@straight:
  here $A74A
  pla
@direction:
  here $A74B
  sta $0E,x
  inc $1935
  lda $1935
  here $A753
  jsr $90DD
  sta $192B
  and #$E0
  lsr a
  lsr a
  lsr a
  lsr a
  here $A75F
  sta $02,x
  sta $04,x
  sta $06,x
  sta $08,x
  here $A767
  lda #$00
  xba
  lda $192B
  and #$1F
  sta $192B
  here $A772
  lda $193F
  and #$C0
  lsr a
  ora $192B
  asl a
  here $A77C
  phx
  tax
  lda f:$0B87E4,x
  sta $192B
  here $A785
  lda f:$0B87E5,x
  sta $192C
  here $A78C
  plx
  lda $192C
  sta $18,x
  here $A792
  lda $192B
  and #$C0
  ora $0E,x
  sta $0E,x
  here $A79B
  lda $192B
  and #$3F
  sta $10,x
  here $A7A2
  inc $1935
  lda $1935
  here $A7A8
  jsr $90DD
  sta $192B
  and #$F8
  lsr a
  lsr a
  lsr a
  here $A7B3
  ora $0D,x
  sta $0D,x
  lda $192B
  and #$07
  here $A7BC
  ora $0E,x
  sta $0E,x
  inc $1935
  lda $1935
  here $A7C6
  jsr $90DD
  inc $1935
  sta $192B
  and #$80
  lsr a
  lsr a
  here $A7D3
  ora $0D,x
  sta $0D,x
  here $A7D7
  php
  rep #$30
.a16
  lda $192B
  and #$007F
  asl a
  asl a
  here $A7E2
  sta $11,x
  ora $01,x
  sta $01,x
  here $A7E8
  plp
.a8
  phx
  phy
  txy
  lda $193B
  here $A7EF
  jsr $E1D3
  here $A7F2
  phy
  txy
  plx
  here $A7F5
  lda $0F28,y
  beq $A804
  here $A7FA
  lda $0F2A,y
  sta $0B,x
  here $A7FF
; The LDA $0F2B,Y goes on in bank_01_A800.s; the branch above goes to its
; PLY at $A804.
  .byte $B9
