; Guest code of $00:8800-$8FFF as far as it is reconstructed: the save-slot
; sprite animation $89C6 with its flip $8A2A, the four entries of the bounded
; index step $8A55-$8A61, the short entries $8B08 and $8B68, the gates of the
; work-RAM routines $8B69 and $8B88, the auto-repeat counter $8BFD, the
; cell-address routines $8C1B and $8D8A, the tilemap builders $8C3D and $8D29,
; the flag-group pick $8DA8, the tile streams $8DDF and $8E54, the VRAM and
; palette set-up $8EC4 and the four-colour palette load $8FB4. Bytes outside
; them are unknown here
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

; ---- $8C3D: the tilemap words of the cell at $1031 (bit 1 of $00D8 set:
; four words in the bank-$7F buffer; clear: its graphics address at $00F2 and
; its attribute byte x 4 at $00F4), then the count display of the byte at
; $00:1030 and the upload request (bit 7 of $00D4).
.a16
.i16
metatile_8C3D:
  php
  sep #$30
.a8
.i8
  ldx a:$1031
  cpx #$FF
  beq @none
  lda #$02
  and a:$00D8
  beq @upload
  lda f:$049800,x
  adc #$0A
  xba
  txa
  and #$38
  asl a
  pha
  txa
  and #$07
  ora $01,s
  plx
  asl a
  rep #$30
.a16
.i16
  sta f:$7F075A
  inc a
  sta f:$7F075C
  adc #$000F
  sta f:$7F079A
  inc a
  sta f:$7F079C
  sep #$20
.a8
  ldx #$17DA
  lda #$7F
  bra @count
@none:
  plp
  rts
.i8
@upload:
  lda f:$049800,x
  asl a
  asl a
  sta a:$00F4
  rep #$10
.i16
  lda a:$1031
  jsr $8D8A
  stx a:$00F2
  ldx #$2D1A
  lda #$7E
@count:
  pha
  lda a:$00DA
  and #$04
  beq @p88
  lda a:$0014
  dec a
  beq @p88
  lda a:$00DA
  and #$10
  bne @p9C
  plb
  lda a:$0001,x
  and #$E3
  ora #$94
  bra @digits
@p9C:
  plb
  lda a:$0001,x
  and #$E3
  ora #$9C
  bra @digits
@p88:
  plb
  lda a:$0001,x
  and #$E3
  ora #$88
@digits:
  xba
  lda f:$001031
  cmp #$29
  bcc @blank
  cmp #$2C
  beq @blank
  lda a:$0001,x
  and #$63
  ora #$08
  sta a:$0001,x
  sta a:$0003,x
  lda f:$001030
  ldy #$FFFF
  sec
: iny
  sbc #$0A
  bcs :-
  adc #$8A
  sta a:$0002,x
  cpy #$0000
  beq @single
  tya
  adc #$7F
  sta a:$0000,x
  bra @done
@single:
  lda #$45
  sta a:$0000,x
  xba
  sta a:$0001,x
  bra @done
@blank:
  xba
  sta a:$0001,x
  sta a:$0003,x
  lda #$45
  sta a:$0000,x
  sta a:$0002,x
@done:
  phk
  plb
  lda #$80
  tsb a:$00D4
  plp
  rts
  .assert * = $8D29, error, "metatile tilemap words"

; ---- $8D29: the block at $10B1: four map words in the bank-$7F buffer (bit
; 1 of $00D8 set) or its attribute byte x 4 at $00F7 and its graphics address
; at $00F5 (clear); then the upload request.
.a16
.i16
block_8D29:
  php
  sep #$30
.a8
.i8
  lda #$02
  and a:$00D8
  beq @upload
  ldx a:$10B1
  cpx #$FF
  beq @end
  lda f:$049800,x
  adc #$0A
  xba
  txa
  and #$38
  asl a
  pha
  txa
  and #$07
  ora $01,s
  plx
  asl a
  rep #$30
.a16
.i16
  sta f:$7F0778
  inc a
  sta f:$7F077A
  adc #$000F
  sta f:$7F07B8
  inc a
  sta f:$7F07BA
  lda #$0080
  tsb a:$00D4
@end:
  plp
  rts
.a8
.i8
@upload:
  ldx a:$10B1
  lda f:$049800,x
  asl a
  asl a
  sta a:$00F7
  rep #$10
.i16
  lda a:$10B1
  jsr $8D8A
  stx a:$00F5
  lda #$80
  tsb a:$00D4
  plp
  rts
  .assert * = $8D8A, error, "single-block tilemap"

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

; ---- $8DA8: group n (low byte of A) of the flag word $1032:$1033 (flag 0
; the top bit of $1032): $1031 = $20 + the highest set flag of 3n .. 3n + 2,
; or $FF.
at $8DA8
.a16
.i16
flags_8DA8:
  php
  sep #$30
.a8
.i8
  pha
  clc
  adc $01,s
  adc $01,s
  adc #$22
  tay
  pla
  eor #$FF
  sec
  adc #$04
  tax
  lda a:$1032
  xba
  lda a:$1033
  rep #$20
.a16
  sep #$10
  lsr a
: lsr a
  lsr a
  lsr a
  dex
  bne :-
  lsr a
  bcs @store
  dey
  lsr a
  bcs @store
  dey
  lsr a
  bcs @store
  ldy #$FF
@store:
  sty a:$1031
  plp
  rts
  .assert * = $8DDF, error, "flag-group pick"

; ---- $8DDF: Y blocks of 24 bytes from DB:X to VMDATA, 16 words each: the
; first 16 bytes as 8 words, then the last 8 bytes as low bytes under the
; high byte of the fill word at DB:$00F0. VMAIN and VMADD are the caller's.
.a16
.i16
tiles_8DDF:
  php
  phd
  rep #$30
  lda #$2100
  tcd
  clc
@block:
  phy
.repeat 8, j
  lda a:$0000 + 2 * j,x
  sta $18
.endrepeat
  lda a:$00F0
  sep #$20
.a8
.repeat 8, j
  lda a:$0010 + j,x
  tay
  sty $18
.endrepeat
  rep #$30
.a16
  txa
  adc #$0018
  tax
  ply
  dey
  bne @block
  pld
  plp
  rtl
  .assert * = $8E54, error, "three-plane tile stream"

; ---- $8E54: Y blocks of 16 bytes from DB:X to VMDATA through the 9-bit
; address rotation (VMAIN $88), each source word followed by the fill word;
; VMAIN is $80 afterwards.
tiles_8E54:
  php
  phd
  pea $2100
  pld
  sep #$20
.a8
  lda #$88
  sta $15
  rep #$30
.a16
  clc
@block:
.repeat 8, j
  lda a:$0000 + 2 * j,x
  sta $18
  lda a:$00F0
  sta $18
.endrepeat
  txa
  adc #$0010
  tax
  dey
  bne @block
  sep #$20
.a8
  lda #$80
  sta $15
  pld
  plp
  rtl
  .assert * = $8EC4, error, "two-plane tile stream"

; ---- $8EC4: the fixed graphics and colours: 4096 bytes from $07:8030 to
; VRAM word $3000 by DMA channel 5, $100 tiles from $04:8000 to word $2000
; through $8DDF, colours $08-$0F and $18-$1F from $07:8000 (with $0D and $1D
; from the word at $0E9C), colours $28-$7F (eight of every sixteen) from
; $07:D8E4.
.a16
.i16
setup_8EC4:
  php
  phd
  rep #$30
  lda #$2100
  tcd
  sep #$20
.a8
  ldx #$1801
  stx a:$4350
  ldx #$8030
  stx a:$4352
  lda #$07
  sta a:$4354
  ldx #$1000
  stx a:$4355
  ldx #$3000
  stx $16
  lda #$84
  sta $15
  lda #$20
  sta a:$420B
  lda #$80
  sta $15
  rep #$30
.a16
  lda #$FF00
  sta a:$00F0
  ldx #$2000
  stx $16
  pea $0004
  plb
  ldx #$8000
  ldy #$0100
  jsl tiles_8DDF
  plb
  sep #$30
.a8
.i8
  pea $0007
  plb
  lda #$08
  ldx #$00
  jsr palette_8FB4
  lda #$0C
  ldx #$08
  jsr palette_8FB4
  lda #$18
  ldx #$10
  jsr palette_8FB4
  lda #$1C
  ldx #$18
  jsr palette_8FB4
  plb
  ldx a:$0E9C
  ldy a:$0E9D
  lda #$0D
  sta $21
  stx $22
  sty $22
  lda #$1D
  sta $21
  stx $22
  sty $22
  clc
  pea $0007
  plb
  ldy #$06
  lda #$00
@row:
  tax
  adc #$28
  sta $21
.repeat 16, j
  lda a:$D8E4 + j,x
  sta $22
.endrepeat
  txa
  adc #$10
  dey
  bne @row
  plb
  pld
  plp
  rts
  .assert * = $8FB4, error, "VRAM and palette set-up"

; ---- $8FB4: four colours: CGADD = A, then the eight bytes at DB:$8000 + X
; to CGDATA (D = $2100 makes the direct page the PPU's).
palette_8FB4:
  sta $21
.repeat 8, j
  lda a:$8000 + j,x
  sta $22
.endrepeat
  rts
  .assert * = $8FDF, error, "four-colour palette load"
