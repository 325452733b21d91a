; Guest code of $01:E800-$EFFF as far as it is reconstructed: the end of
; $01:E7F5 (its entry lies in bank_01_E000.s) and the request selection's
; shared tail at $E9EA, which the recompiled functions that end in a
; re-selection carry as a copy. Bytes marked STAND-IN are not the
; game's and are never compared with the game image.
.p816
.smart -
.segment "B01_E800"
.org $E800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; The end of $01:E7F5 (its entry lies in bank_01_E000.s): the high byte of
; its LDX #$7F42, the port address, the source and the 16 calls of $E90D.
.a8
.i16
tiles_E7F5_tail:
  .byte $7F
  here $E801
  stx $2182             ; port address $7F:4200
  ldy #$F720
  ldx #$0010
@tile:
  here $E80A
  jsr $E90D
  dex
  bne @tile
  here $E810
  rts

; STAND-IN: the tile expansions of $E811-$E95D until their unit lands, as
; their callers rely on them: each of $E846, $E899, $E8CD and $E90D writes 32
; bytes to the WRAM port from the 24 at DB:Y (each its own way), leaves Y on
; the next source tile, keeps X and D and returns with M=1 X=0; $E811 returns
; with 16-bit A and index registers.
at $E811
  rep #$30
  rts
.macro expansion op
  sep #$20
  rep #$10
  phx
  ldx #$0018
: lda a:$0000,y
  op
  sta $2180
  iny
  dex
  bne :-
  ldx #$0008
: stz $2180
  dex
  bne :-
  plx
  rts
.endmacro
at $E846
  expansion {eor #$FF}
at $E899
  expansion {ora #$0F}
at $E8CD
  expansion {and #$F0}
at $E90D
  expansion {nop}

; STAND-IN: the command list (game data): tile 5 by each of the four
; expansions.
at $E95E
  .byte $05, $45, $85, $C5, $FF

; STAND-IN: the rest of $E800-$E9E9 (the request selection's head) is not
; described here.

; ---- $E9EA: rank the requests, double the rank and jump through the
; handler table.
at $E9EA
.a8
.i16
select_tail_E9EA:
  jsr $F1F3
  asl a
  tax
  here $E9EF
; STAND-IN: the table's address; the interpreter runs the jump.
  jmp ($E800,x)
