; Guest code of $01:C800-$CFFF as far as it is reconstructed: the end of the
; stamp with block lists $01:C7ED (its entry lies in bank_01_C000.s), and
; STAND-INs for $CAB8 and the cell step $CC82 until their unit lands.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B01_C800"
.org $C800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

.a8
.i16
; $C7ED, a single block: stamp it with the caller's DB.
stamp_list_C7ED_tail:
  phy
  php
  here $C802
  jsr $B73C
  plp
  ply
@end:
  here $C807
  plx
  stx $192B             ; the word $192B-$192C as at entry
  plb
  ply
  plx
  plp
  rts
  here $C810
  ldx #$B8AD            ; the list of $F0
  bra @list
  here $C815
  ldx #$B8B9            ; the list of $F1
@list:
  pea $0006
  plb
  pla
@entry:
  here $C81D
  lda a:$0000,x
  cmp #$FF
  beq @end
  sta $19EE
  lda #$22
  sta $19EF
  phx
  php
  phb
  phk
  plb
  here $C831
  jsr $B73C
  plb
  plp
  plx
  inx
  bra @entry
  here $C83A

; STAND-IN: $CAB8 until its unit lands: both figure groups off when
; field_map_id is not 0, then $01:82D0; P as at entry.
at $CAB8
  php
  sep #$20
  rep #$10
  lda $0E91
  beq :+
  lda #$55
  sta $0E04
  sta $0E0C
  jsr $82D0
: plp
  rts

; STAND-IN: $CC82, the cell step of the record at X, for the tail jumps of
; $D96D and $D987: reduced to the step counter $0F and one row down, with
; the caller's P kept.
at $CC82
.a8
.i16
  php
  sep #$20
  rep #$10
  lda #$0F
  sta $1A89,x
  inc $1A7E,x
  plp
  rts
