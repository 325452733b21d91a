; Guest code of $00:8800-$8FFF as far as it is reconstructed: the save-slot
; sprite animation $89C6 with its flip $8A2A, the four entries of the bounded
; index step $8A55-$8A61, the short entries $8B08 and $8B68, the gates of the
; work-RAM routines $8B69 and $8B88, the auto-repeat counter $8BFD and the
; cell-address routines $8C1B and $8D8A. Bytes outside them are unknown here
; and left as filler; code marked STAND-IN only gives the interpreter
; something to run where the game's own code goes on (it is never translated
; and never compared with the game image).
.p816
.smart -
.segment "B00_8800"
.org $8800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $89C6: save-slot sprite animation. While bit 7 of DB:$00DE is set the
; timer at DB:$010D counts down; when it runs out it is reloaded with 12 and
; every group whose save-RAM byte is zero flips to its other frame, then the
; sprite upload request (bit 5 of DB:$00D2) is set.
at $89C6
.a16
.i16
animate_89C6:
  phd
  lda #$0080
  and a:$00DE
  beq @done
  lda #$0C00
  tcd
  sep #$30
.a8
.i8
  dec a:$010D
  bpl @done
  lda #$0C
  sta a:$010D
  lda f:$700027
  bne :+
  ldx #$40
  jsr flip_8A2A
: lda f:$700077
  bne :+
  ldx #$50
  jsr flip_8A2A
: lda f:$7003B3
  bne :+
  ldx #$60
  jsr flip_8A2A
: lda f:$700403
  bne :+
  ldx #$70
  jsr flip_8A2A
: lda f:$70073F
  bne :+
  ldx #$80
  jsr flip_8A2A
: lda f:$70078F
  bne :+
  ldx #$90
  jsr flip_8A2A
: lda #$20
  tsb a:$00D2
@done:
  rep #$30
.a16
.i16
  pld
  rts
  .assert * = $8A2A, error, "sprite animation"

; ---- $8A2A: flips the four-sprite group at offset X: bit 2 of the first
; tile number toggled (through the direct page), the next three sprites get
; the three following tile numbers.
.a8
.i8
flip_8A2A:
  lda $02,x
  eor #$04
  sta $02,x
  inc a
  sta a:$0C06,x
  inc a
  sta a:$0C0A,x
  inc a
  sta a:$0C0E,x
  rts
  .assert * = $8A3D, error, "group flip"

; ---- $8A55-$8A61: one index of the record at D stepped (second down, second
; up, first down, first up), then both brought back into 0 .. count - 1 as
; the range flags at D + $95 say.
at $8A55
step_8A55:
  dec $02
  bra normalise
  inc $02
  bra normalise
  dec $01
  bra normalise
  inc $01
normalise:
  lda $01
  bmi @first_below
  cmp $03
  bcc @second
  lda $95
  and #$01
  bne @first_below
@first_last:
  lda $03
  dec a
  sta $01
  bra @second
@first_below:
  lda $95
  and #$02
  bne @first_last
  stz $01
@second:
  lda $02
  bmi @second_below
  cmp $04
  bcc @end
  lda $95
  and #$04
  bne @second_below
@second_last:
  lda $04
  dec a
  sta $02
  rts
@second_below:
  lda $95
  and #$08
  bne @second_last
  stz $02
@end:
  rts
  .assert * = $8A9D, error, "bounded index step"

; ---- $8B08: two instructions, then code that is not rebuilt.
at $8B08
.a16
.i16
  inx
  sbc #$B003
  .assert * = $8B0C, error, "short entry"
; STAND-IN for the code at $8B0C (not translated): return through $8B68.
  jmp ($8B0F)
  .word $8B68

; ---- $8B68: a lone return.
at $8B68
  rts

; ---- $8B69: gate of the work-RAM routine $00:012F: called by JSL when the
; word at DB:$00D2 is 0 and the word at DB:$00D7 is not negative; otherwise
; two long-return frames are pushed and the code at $8B82 goes on.
gate_8B69:
  lda a:$00D2
  bne @road
  lda a:$00D7
  bmi @road
  jsl $00012F
  rep #$30
  rts
@road:
  phk
  pea $8B76
  phk
  pea $8B84
  .assert * = $8B82, error, "first gate"
; STAND-IN for the code at $8B82 (not translated): a long return through
; each frame, the lower one resuming at $8B85.
  jmp ($8B86)
  rtl
  .word $8B85

; ---- $8B88: gate of the work-RAM routine $00:014F; one frame on the
; interpreter's road, then the code at $8B9D.
  .assert * = $8B88, error, "second gate"
gate_8B88:
  lda a:$00D2
  bne @road
  lda a:$00D7
  bmi @road
  jsl $00014F
  rep #$30
  rts
@road:
  phk
  pea $8B95
  .assert * = $8B9D, error, "second gate road"
; STAND-IN for the code at $8B9D (not translated): the long return at $8B85.
  jmp ($8B86)

; STAND-IN code at the interpreter-only row $8BA0.
  .assert * = $8BA0, error, "interpreter-only row"
  rts

; ---- $8BFD: auto-repeat counter over the words at D + $07 (output), $09
; (countdown), $92 (hold) and $94 (trigger).
at $8BFD
repeat_8BFD:
  stz $07
  lda $94
  bne @trigger
  lda $92
  beq @end
  dec $09
  bpl @end
  sta $07
  lda #$0005
  sta $09
@end:
  rts
@trigger:
  sta $07
  lda #$0019
  sta $09
  rts

; ---- $8C1B: cell number n (low byte of A) to $8000 + 48 x (column + 16 x
; row); X = column + 16 x row; the caller's status comes back.
cell_8C1B:
.a8
  php
  rep #$30
.a16
  and #$00FF
  pha
  and #$0038
  asl a
  tax
  pla
  and #$0007
  phx
  adc $01,s
  sta $01,s
  asl a
  adc $01,s
  asl a
  asl a
  asl a
  asl a
  adc #$8000
  plx
  plp
  rts
  .assert * = $8C3D, error, "cell number to address"

; STAND-IN code at the rows $8C3D and $8D29, rebuilt later.
  rts
at $8D29
  rts

; ---- $8D8A: cell address in X (C = 0), or X = $FFFF with C = 1 for the
; cell number $FF (no cell).
at $8D8A
cell_8D8A:
.a8
.i16
  cmp #$FF
  beq @none
  jsr $8C1B
  tax
  rts
@none:
  ldx #$FFFF
  rts
  .assert * = $8D97, error, "cell address"

; STAND-IN code at the row $8DA8, rebuilt later.
at $8DA8
  rts
