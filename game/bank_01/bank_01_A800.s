; Guest code of $01:A800-$AFFF as far as it is reconstructed: the selected
; block copy ($A865) over the copy step ($A901), the tile words from a picture
; ($AE8A), the map cell probe ($AEE7 over the step $AEF7, the cell index $AF1A
; and the cell read $AF3A), the record table clear ($AF56), the position
; search ($AFB7) and the cell class dispatch ($AFF0, whose code runs on into
; bank_01_B000.s).
; The listing begins with the last bytes of $A6FC, a routine of the window
; before. Bytes marked STAND-IN are not the game's and are never compared
; with the game image; the window's other entries ($A808, $A947, $A988,
; $A9CD, $A9EE, $AA3B, $AB5D) are filler here and run in the interpreter.
.p816
.smart -
.segment "B01_A800"
.org $A800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $A800-$A807: the end of $A6FC (bank_01_A000.s): the last two bytes of
; its LDA $0F2B,Y, the store of the override row, the pulls of Y and X, the
; carry clear and the return.
.a8
.i16
  .byte $2B, $0F
  here $A802
  sta $0C,x
  ply
  plx
  clc
  here $A807
  rts

; ---- $A865: copy block A (bit 7: which set, bits 0-6: its number) to the
; slot [$1937], one copy step per piece; D = $192B names the step's block.
at $A865
.a8
.i16
copy_A865:
  phb
  phd
  pea $192B
  pld
  here $A86B
  sep #$20
  rep #$10
  sta $00
  bit #$80
  bne @second
  here $A875
  ; First set: 16 pieces from $9A20 + 384 n; $192B holds 128 n meanwhile.
  rep #$30
.a16
  and #$007F
  asl a
  asl a
  asl a
  asl a
  asl a
  asl a
  asl a
  ldx $00
  here $A883
  phx
  sta $00
  asl a
  clc
  adc $00
  plx
  stx $00
  clc
  adc #$9A20
  sta $02
  here $A893
  sep #$20
  rep #$10
.a8
  lda #$10
  sta $08
  bra @target
@second:
  here $A89D
  ; Second set: 8 pieces from $D7A0 + 96 n.
  rep #$30
.a16
  and #$007F
  asl a
  asl a
  asl a
  asl a
  asl a
  sta $02
  asl a
  clc
  adc $02
  clc
  adc #$D7A0
  sta $02
  here $A8B3
  sep #$20
  rep #$10
.a8
  lda #$08
  sta $08
@target:
  here $A8BB
  sep #$20
  rep #$10
  lda #$04
  sta $06
  lda #$7F
  sta $07
  ; The slot's destination: the word at $01:A5E0 + (2 x slot AND $FF).
  lda #$00
  xba
  lda $0C
  asl a
  tax
  here $A8CE
  rep #$30
.a16
  lda $01A5E0,x
  sta $04
@piece:
  here $A8D6
  sep #$20
  rep #$10
.a8
  jsr step_A901
  here $A8DD
  lda $08
  dec a
  sta $08
  beq @done
  pha
  rep #$30
.a16
  clc
  lda $02
  adc #$0018
  sta $02
  clc
  lda $04
  adc #$0020
  sta $04
  here $A8F7
  sep #$20
  rep #$10
.a8
  pla
  bra @piece
@done:
  here $A8FE
  pld
  plb
  rts

; ---- $A901: one copy step: X = [$192D], Y = [$192F], A = $000F for the
; block move, with DB, Y, P and D kept on the stack and D = $192B.
at $A901
step_A901:
  phb
  phy
  php
  phd
  pea $192B
  pld
  rep #$30
.a16
  phb
  ldx $02
  ldy $04
  lda #$000F
  here $A913
; STAND-IN: the game's block move and the way back; here 16 bytes within
; bank $7F, then the caller's DB, P and Y again with D left at $192B, as
; the callers rely on.
  mvn #$7F, #$7F
  plb
  pla
  plp
  ply
  plb
  rts

; ---- $AE8A: the record at X gets its four tile words from the picture at
; $00:F13C + Y: tile base + tile offset, the old palette and priority bits,
; the picture's attribute bits. X, Y, D, DB, P, $1987 and $1989 kept.
at $AE8A
.a8
.i16
tiles_AE8A:
  php
  phb
  phd
  phx
  phy
  here $AE8F
  rep #$30
.a16
  lda $1987
  pha
  lda $1989
  pha
  pea $1A72
  pld
  here $AE9D
  lda $11,x
  sta $1987
  here $AEA2
  sep #$20
  rep #$10
.a8
  pea $0000
  plb
  pla
  lda #$04
  sta $1989
@tile:
  here $AEB0
  rep #$30
.a16
  lda $F13C,y
  and #$00FF
  iny
  clc
  adc $1987
  sep #$20
  rep #$10
.a8
  here $AEC1
  sta $01,x
  lda $02,x
  and #$3E
  sta $02,x
  xba
  ora $02,x
  here $AECC
  ora $F13C,y
  iny
  sta $02,x
  inx
  inx
  dec $1989
  here $AED7
  bne @tile
  plx
  stx $1989
  plx
  stx $1987
  ply
  plx
  pld
  plb
  plp
  here $AEE6
  rts

; ---- $AEE7: step the probed position by [$1981], index its cell and read
; the cell; the caller's X, Y and P come back (N and Z of Y).
.a8
.i16
probe_AEE7:
  here $AEE7
  phy
  phx
  php
  jsr step_AEF7
  jsr index_AF1A
.a16
  jsr cell_AF3A
  plp
.a8
  plx
  ply
  rts

; ---- $AEF7: column += step table byte, row += the next one ($01:90D5,
; indexed by 2 x direction AND $FF); two separate 8-bit sums.
step_AEF7:
  here $AEF7
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $1981
  asl a
  tax
  clc
  lda $197F
  adc $0190D5,x
  sta $197F
  clc
  lda $1980
  adc $0190D6,x
  sta $1980
  rts

; ---- $AF1A: X = A = column + row x width, the product from the CPU's
; multiplier.
index_AF1A:
  here $AF1A
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $197F
  tax
  lda $1980
  here $AF28
  sta $4202
  lda $1924
  sta $4203
  rep #$30
.a16
  txa
  clc
  adc $4216
  tax
  rts

; ---- $AF3A: the map byte at $7F:8000 + X into $1982, its attribute word
; (of the byte AND $7F) into $1983; X kept.
cell_AF3A:
  here $AF3A
  phx
  sep #$20
  rep #$10
.a8
  here $AF3F
  lda $7F8000,x
  sta $1982
  rep #$30
.a16
  and #$007F
  asl a
  tax
  lda $7FD174,x
  sta $1983
  plx
  rts

; ---- $AF56: zero the record table $1A72-$1CAE: one zero word, then a block
; move carries it forward.
clear_AF56:
  here $AF56
  php
  rep #$30
.a16
  ldx #$0000
  stx $1A72
  phb
  ldx #$1A72
  ldy #$1A73
  lda #$023B
  here $AF69
; STAND-IN: the game's block move (forward within bank $7E) and the way
; back with the caller's DB and P.
  mvn #$7E, #$7E
  plb
  plp
  rts

; ---- $AFB7: does a record other than the one at X stand on $197F/$1980?
; C = 1 with A = the count left when found, C = 0 and A = 0 when not.
at $AFB7
.a8
.i16
search_AFB7:
  php
  rep #$30
.a16
  phx
  stx $1987
  lda #$0016
  pha
  ldx #$0000
@visit:
  lda $1A72,x
  and #$0080
  bne @next
  lda $1A7D,x
  cmp $197F
  beq @found
@count:
  pla
  dec a
  beq @none
  pha
@next:
  txa
  clc
  adc #$001A
  tax
  cpx $1987
  beq @count
  bra @visit
@found:
  pla
  plx
  plp
  sec
  rts
@none:
  plx
  plp
  clc
  rts

; ---- $AFF0: class (bits 4-6 of [$1983]) 7 returns at once; the others go
; to their handler at $B008 (bank_01_B000.s), with Y = the caller's X.
.a8
.i16
class_AFF0:
  here $AFF0
  php
  phx
  phy
  sep #$20
  rep #$10
  lda #$00
  xba
  lda $1983
  and #$70
  here $AFFF
  ; CMP #$70: its operand is the first byte of bank_01_B000.s.
  .byte $C9
