; Guest code of $07:9000-$97FF as far as it is reconstructed: the tile
; animation driver $9030 and its five command routines (frame cycle, scroll
; right, left, up and down). The driver's indirect call through the tile
; command table is not translated. Lines marked UNCONFIRMED are one of
; several encodings of the same effect; bytes marked STAND-IN are not the
; game's and are never compared with the game image.
.p816
.smart -
.segment "B07_9000"
.org $9000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; STAND-IN data at $9000-$902F: the end of a glyph sheet.
  .res $9030 - *, $FF

; ---- $9030: driver: for each of eight slots whose timer has passed its
; threshold, clear the timer and call the slot's command. D = $1953 for the
; whole run; P and D are given back.
at $9030
.a8
.i16
driver_9030:
  phd
  php
  sep #$20
  rep #$10
  lda $19AB
  cmp #$FF
  beq @leave
  pea $1953
  pld
  ldx $19D8
  lda f:$0CD500,x
  inx
  inx
  stx $02
  cmp #$FF
  bne @header
@leave:
  plp
  pld
  rtl
@header:
  sta $0A
  ldx #$0000
  stx $04
  stx $06
@slot:
  sep #$20
  rep #$10
  ldx $02
  lda f:$0CD500,x
  cmp #$FF
  beq @next
  phx
  ldx $06
  lda f:$7FCEC8,x
  sta $00
  plx
  lda f:$0CD500,x
  cmp $00
  bcs @next
  phx
  ldx $06
  lda #$00
  sta f:$7FCEC8,x
  plx
; X = 2 x command, computed in 8 bits with a clear high byte.
  lda #$00
  xba
  lda f:$0CD501,x
  asl a
  tax
  .assert * = $908F, error, "indirect call"
; STAND-IN operand: the tile command table is the game's (tests write one).
  jsr ($9F00,x)
@next:
  rep #$30
.a16
  lda $06
  cmp #$000E
  beq @leave
  inc $06
  inc $06
  lda $04
  clc
  adc #$0020
  sta $04
  sep #$20
  rep #$10
.a8
  ldx $02
@skip:
  lda f:$0CD500,x
  inx
  cmp #$FF
  bne @skip
  stx $02
  jmp @slot
  .assert * = $90BB, error, "driver"

; ---- $90C5: frame command: advance the slot's frame index (0 after N) and
; copy that frame's tile from the frame tile store into the slot's tile.
at $90C5
frame_90C5:
  sep #$20
  rep #$10
  ldx $02
  lda f:$0CD502,x
  sta $00
  inx
  inx
  inx
  phx
  lda #$00
  xba
  lda $06
  tax
  lda f:$7FCEC9,x
  inc a
  cmp $00
  bcc @store
  beq @store
  lda #$00
@store:
  sta f:$7FCEC9,x
  rep #$30
.a16
  tay
  pla
  sta $00
  tya
  clc
  adc $00
  tax
  php
  sep #$20
  rep #$10
.a8
  lda f:$0CD500,x
  plp
.a16
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  asl a
  tax
  lda $04
  clc
  adc #$CDC8
  tay
  pea $007F
  plb
  lda #$0010
@word:
  pha
  lda f:$7FD274,x       ; UNCONFIRMED: long or through DB = $7F
  sta $0000,y
  inx
  inx
  iny
  iny
  pla
  dec a
  bne @word
  plb
  rts
  .assert * = $912A, error, "frame command"

; ---- $912A: scroll right: each byte of the tile rotates right by one;
; bytes $00 and $FF are left alone.
.a8
scroll_right_912A:
  sep #$20
  rep #$10
  ldx $04
  ldy #$0020
@byte:
  lda f:$7FCDC8,x
  beq @next
  cmp #$FF
  beq @next
  pha
  and #$01
  lsr a
  ror a
  sta $00
  pla
  lsr a
  clc
  adc $00
  sta f:$7FCDC8,x
@next:
  inx
  dey
  bne @byte
  rts

; ---- $9153: scroll left: each byte rotates left by one; bytes $00 and $FF
; are left alone.
at $9153
scroll_left_9153:
  sep #$20
  rep #$10
  ldx $04
  ldy #$0020
@byte:
  lda f:$7FCDC8,x
  beq @next
  cmp #$FF
  beq @next
  stz $00
  asl a
  adc $00
  sta f:$7FCDC8,x
@next:
  inx
  dey
  bne @byte
  rts
  .assert * = $9174, error, "scroll left"

; ---- $9174: scroll up: in each half of the tile, row r takes row r + 1
; and row 7 the old row 0.
.a16
scroll_up_9174:
  rep #$30
  ldx $04
  ldy #$0002
@half:
  lda f:$7FCDC8,x
  sta $00
  .repeat 7, r
  lda f:$7FCDCA + 2 * r,x
  sta f:$7FCDC8 + 2 * r,x
  .endrepeat
  lda $00
  sta f:$7FCDD6,x
  txa
  clc
  adc #$0010
  tax
  dey
  bne @half
  rts
  .assert * = $91C9, error, "scroll up"

; ---- $91C9: scroll down: in each half, row r + 1 takes row r and row 0
; the old row 7.
scroll_down_91C9:
  rep #$30
  ldx $04
  ldy #$0002
@half:
  lda f:$7FCDD6,x
  sta $00
  .repeat 7, r
  lda f:$7FCDD4 - 2 * r,x
  sta f:$7FCDD6 - 2 * r,x
  .endrepeat
  lda $00
  sta f:$7FCDC8,x
  txa
  clc
  adc #$0010
  tax
  dey
  bne @half
  rts
  .assert * = $921E, error, "scroll down"
