; Guest code of $02:8000-$87FF as far as it is reconstructed: the slot
; amount loop ($8600) and the record status readers ($8532, $8725).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B02_8000"
.org $8000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

.a8
.i16

; STAND-IN: the routines of the interpreter-only rows $8000, $80A0, $8187,
; $83A8, each a bare return, and of the order list $82F9, which the
; interpreter runs until it is rebuilt.
  here $8000
  rts
at $80A0
  rts
at $8187
  rts
at $82F9
  rts
at $83A8
  rts

; ---- $8532: A = the status byte ($21) of the record that $048D selects in
; its high byte, its byte $10 in the low byte; the caller's D comes back.
at $8532
status_8532:
  phd
  here $8533
  jsr $8F2F
  here $8536
  lda z:$21
  xba
  here $8539
  lda z:$10
  here $853B
  pld
  rts

; STAND-IN: the routine of the interpreter-only row $853D.
  here $853D
  rts

; ---- $8600: the slot amounts of the slots 0-4 applied by $8611.
at $8600
slots_8600:
  ldx #$0400
  stx z:$8D
@slot:
  here $8605
  jsr $8611
  inc z:$8D
  lda z:$8E
  cmp z:$8D
  bcs @slot
  here $8610
  rts

; STAND-IN: the slot amount application $8611, which the interpreter runs
; until it is rebuilt (a bare return), and its quarter-level table
; (16 bytes, game data).
  here $8611
  rts
at $8715
  .byte $00, $01, $02, $03, $04, $05, $06, $07
  .byte $08, $09, $0A, $0B, $0C, $0D, $0E, $0F

; ---- $8725: dp $95 = $80 when blocks 2-4 all have status bit 7; dp $94 =
; 0 without bit 7 or 6 in block 0, else $FF for [$1090] = $FF, else block
; 1's status bits 7-6.
  here $8725
flags_8725:
  sep #$20
  rep #$10
  lda $1121
  and $11A1
  and $1221
  and #$80
  here $8734
  sta z:$95
  lda $1021
  and #$C0
  bne @block1
@none:
  here $873D
  stz z:$94
  here $873F
  rts
@block1:
  lda $1090
  cmp #$FF
  beq @store
  lda $10A1
  and #$C0
  beq @none
@store:
  here $874E
  sta z:$94
  here $8750
  rts
