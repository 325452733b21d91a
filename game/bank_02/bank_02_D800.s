; Guest code of $02:D800-$DFFF: the record bytes and block registers of
; element DP $83 ($D80A) up to its block move, the range-table lookup
; ($D910) with its byte lookup ($D8AF), the sub-picture tables of a picture
; slot ($D994), the routine-table call ($DF3E), the zero-fill set-up
; ($DFCD) up to its block move and the first bytes of the three-byte record
; unpack ($DFE8; the rest is in the listing of $02:E000). Bytes marked
; STAND-IN are not the game's and are never compared with the game image;
; the rest of the window is filler.
.p816
.smart -
.segment "B02_D800"
.org $D800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $D80A: record n = DP $02 + k (k = DP $83) of the five-byte table at
; $09:8460: bytes 0-2 to DP $69-$6B, then the block move registers for its
; block numbers (bytes 3 and 4, or $28 and $29 + c for byte 4 = $FF).
at $D80A
.a8
  phx
  phb
  php
  sep #$30
.i8
  ldx $83
  lda $02,x
  sta $20
  sep #$20
  rep #$10
.i16
  here $D819
  sta a:$4202
  lda #$05
  jsl $00971E
  here $D822
  ldx a:$4216
  lda f:$098460,x
  sta $69
  lda f:$098461,x
  sta $6A
  lda f:$098462,x
  sta $6B
  here $D837
  phb
  lda f:$098464,x
  cmp #$FF
  beq default_D89B
  pha
  lda f:$098463,x
  pha
registers_D846:
  here $D846
  rep #$30
.a16
  lda $83
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  asl a
  asl a
  clc
  adc #$C040
  tay
  here $D858
  sep #$20
  rep #$10
.a8
  pla
  rep #$30
.a16
  and #$00FF
  asl a
  asl a
  asl a
  asl a
  clc
  adc #$8000
  tax
  lda #$000F
  here $D86E
; STAND-IN: the move (within bank $7E), then the pulls of what the routine
; pushed (the second block number, DB, P, DB and X in the entry's width)
; and the return.
  .byte $54, $7E, $7E
  sep #$20
.a8
  pla
  plb
  plp
  plb
  plx
  rts

at $D89B
default_D89B:
.a8
.i16
  sep #$30
.i8
  ldx $83
  lda $07,x
  cmp #$03
  bne block_D8A6
  dec a
block_D8A6:
  here $D8A6
  clc
  adc #$29
  pha
  lda #$28
  pha
  bra registers_D846
  here $D8AF

; ---- $D8AF: DP $78 = the byte of the table at DB:$D8BF for the index in
; DP $20; A, X and P as found.
.a16
.i16
  phx
  pha
  php
  sep #$30
.a8
.i8
  ldx $20
  lda a:$D8BF,x
  sta $78
  plp
.a16
.i16
  pla
  plx
  rts
  here $D8BF

; STAND-IN: the byte table of $D8AF, 81 bytes up to the routine at $D910.
.repeat 81, i
  .byte (i * 3) & $FF
.endrepeat

; ---- $D910: v = the byte $D8AF looks up, and the first ten-byte record of
; the range table at $D96C whose limit exceeds v; from it the factor word
; to $0A79 and start + product to DP $6B.
  here $D910
  php
  phb
  phk
  plb
  rep #$30
  jsr $D8AF
  here $D919
  ldx #$0000
  lda $78
  and #$00FF
search_D921:
  here $D921
  cmp a:$D96E,x
  bmi found_D930
  pha
  txa
  clc
  adc #$000A
  tax
  pla
  bra search_D921
found_D930:
  here $D930
  sec
  sbc a:$D96C,x
  sep #$20
  rep #$10
.a8
  here $D938
  sta a:$4202
  rep #$30
.a16
  lda a:$D972,x
  sta a:$0A79
  sep #$20
  rep #$10
.a8
  sta a:$4203
  nop
  nop
  nop
  nop
  here $D94E
  lda a:$4216
  sta a:$4202
  lda a:$D974,x
  sta a:$4203
  nop
  nop
  nop
  nop
  here $D95E
  rep #$30
.a16
  lda a:$D970,x
  clc
  adc a:$4216
  sta $6B
  plb
  plp
  rts
  here $D96C

; STAND-IN: four range records: base, limit, start value, factor word,
; second factor, one byte unused.
  .word $0000, $0010, $1000, $0003
  .byte $02, $00
  .word $0010, $0040, $2000, $0105
  .byte $03, $00
  .word $0040, $0080, $3000, $0207
  .byte $04, $00
  .word $0080, $0100, $4000, $0309
  .byte $05, $00

; ---- $D994: the four source pointers and mask-byte indexes of slot DP $83:
; each sub-picture's pointer 24 bytes further per set bit of mask plane A in
; the previous sub-picture's bytes.
  here $D994
.a16
.i16
  php
  phb
  sep #$20
  rep #$10
.a8
  lda #$0A
  pha
  plb
  lda #$00
  pha
  lda $83
  asl a
  asl a
  asl a
  here $D9A6
  rep #$30
.a16
  and #$00FF
  adc #$0A39
  tay
  lda $69
  sta a:$0000,y
  phy
  lda $6B
  sta a:$0018,y
  pha
  here $D9BB
  clc
  adc $79
  sta a:$001A,y
  clc
  adc $79
  sta a:$001C,y
  clc
  adc $79
  sta a:$001E,y
  here $D9CD
  plx
  sep #$20
  rep #$10
.a8
sub_D9D2:
  here $D9D2
  lda $79
  pha
  lda #$00
  xba
byte_D9D8:
  here $D9D8
  lda f:$0A8000,x
  inx
  ldy #$0008
bit_D9E0:
  here $D9E0
  asl a
  xba
  adc #$00
  xba
  dey
  bne bit_D9E0
  here $D9E8
  pla
  dec a
  beq counted_D9EF
  pha
  bra byte_D9D8
counted_D9EF:
  here $D9EF
  xba
  sta a:$4202
  lda #$18
  sta a:$4203
  here $D9F8
  rep #$30
.a16
  ply
  lda a:$0000,y
  clc
  adc a:$4216
  sta a:$0002,y
  iny
  iny
  here $DA07
  sep #$20
  rep #$10
.a8
  pla
  inc a
  cmp #$03
  bpl done_DA15
  pha
  phy
  bra sub_D9D2
done_DA15:
  here $DA15
  plb
  plp
  rts
  here $DA18

; STAND-IN: the routines of the interpreter-only rows $DA98 and $DCDD, each
; a bare return.
at $DA98
  rts
at $DCDD
  rts

; ---- $DF3E: entry number i of the byte table at DB:$DF5B to $0AEE, and
; the routine of that entry in the word table at $02:DF53 called through
; $00:97BE.
at $DF3E
.a8
.i8
  phx
  phy
  php
  tax
  lda a:$DF5B,x
  sta a:$0AEE
  here $DF48
  pea $DF53
  jsl $0097BE
  here $DF4F
  plp
  ply
  plx
  rts
  here $DF53

; STAND-IN: the word table of the routines and the byte table of entry
; numbers, then the four routines: each gives A a value of its own.
  .word $DF5F, $DF62, $DF65, $DF68
  here $DF5B
  .byte $00, $01, $02, $03
  here $DF5F
  lda #$C0
  rts
  lda #$C1
  rts
  lda #$C2
  rts
  lda #$C3
  rts

; ---- $DFCD: a zero byte at $7E:C240 and the registers of the block move
; that spreads it over $7E:C240-$C25F.
at $DFCD
  php
  phb
  sep #$20
  rep #$10
.a8
.i16
  lda #$00
  sta f:$7EC240
  here $DFD9
  ldx #$C240
  ldy #$C241
  xba
  lda #$1E
  here $DFE2
; STAND-IN: the move (within bank $7E), then the pulls of DB and P and the
; return.
  .byte $54, $7E, $7E
  plb
  plp
  rts

; ---- $DFE8: record r = $0A9C of the three-byte table at $0C:F715 (3r
; from the multiplier): 16 x byte 0 to $0A9D, byte 1 to $0A9F, byte 2 to
; $0AA0. The code runs on in the listing of $02:E000.
  here $DFE8
  php
  sep #$20
  rep #$10
.a8
.i16
  lda a:$0A9C
  here $DFF0
  sta a:$4202
  lda #$03
  jsl $00971E
  here $DFF9
  ldx a:$4216
  rep #$30
.a16
  here $DFFE
; The opcode and the low operand byte of LDA $0CF715,X.
  .byte $BF, $15
  .assert * = $E000, error, "the record unpack runs on at $E000"
