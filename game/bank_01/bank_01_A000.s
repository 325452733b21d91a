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
