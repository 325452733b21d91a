; Guest code of $02:F800-$FFFF: the object four-entry byte fill ($FB09) and
; the OAM high-table field update ($FEAB).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B02_F800"
.org $F800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $FB09: four bytes four apart from D + $02 + 4s (s = the object's OAM
; slot): the table at $FB41, or $D2 in all four when the status bytes of the
; object's selector say so.
.a8
.i16
at $FB09
fill_FB09:
  lda #$00
  xba
  here $FB0C
  lda f:$7EC3A0,x
  dec a
  dec a
  tay
  here $FB13
  lda f:$7EC260,x
  rep #$30
.a16
  asl a
  asl a
  tax
  here $FB1C
  sep #$20
.a8
  rep #$10
  here $FB20
  lda a:$0A02,y
  cmp #$FF
  beq @fill
  here $FB27
  lda a:$0A0A,y
  beq @fill
  here $FB2C
  phx
  ldy #$0000
@copy:
  here $FB30
  lda a:$FB41,y
  iny
  here $FB34
  sta z:$02,x
  inx
  inx
  inx
  inx
  cpy #$0004
  bne @copy
  here $FB3F
  plx
  rts

; STAND-IN: the four table bytes (game data inside the routine's range).
  here $FB41
  .byte $A0, $A1, $B0, $B1

@fill:
  here $FB45
  lda #$D2
  sta z:$02,x
  sta z:$06,x
  sta z:$0A,x
  sta z:$0E,x
  here $FB4F
  rts

; ---- $FEAB: sprite n's two high-table bits (n = A): kept under the AND mask
; of its field, then the field's OR pattern set.
.i8
at $FEAB
high_field_FEAB:
  pha
  phy
  phx
  php
  sep #$30
  here $FEB1
  pha
  lsr a
  lsr a
  tax
  pla
  and #$03
  tay
  here $FEB9
  lda a:$0E00,x
  and a:$FECA,y
  ora a:$FECE,y
  sta a:$0E00,x
  here $FEC5
  plp
  plx
  ply
  pla
  rts

; STAND-IN: the AND masks and OR patterns of the four fields (game data).
  here $FECA
  .byte $FC, $F3, $CF, $3F
  .byte $01, $08, $30, $80
