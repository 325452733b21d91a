; Guest code of $01:C800-$CFFF as far as it is reconstructed: the end of the
; stamp with block lists $01:C7ED (its entry lies in bank_01_C000.s).
.p816
.smart -
.segment "B01_C800"
.org $C800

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
