; Guest code of $00:9800-$9FFF: block copies, fills, script selection and the
; script byte decoder. Bytes outside the routines below are unknown here and
; left as filler; code marked STAND-IN only gives the interpreter something to
; run where the game's own code continues (it is never translated and never
; compared with the game image).
.p816
.smart -
.segment "B00_9800"
.org $9800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; STAND-IN mask words of the bit routines at $00:97DA (the table starts at
; $97FB in bank_00_9000.s): the high byte of the bit-5 word, then bits 4-0.
  .byte $04
  .word $0810, $1008, $2004, $4002, $8001
  .assert * = $980B, error, "mask words"

; ---- $981B: the common register restore: 16-bit registers, pull Y, X, D,
; A, DB and P, return. Reached by jumps (the three-slot load at $CAB3).
at $981B
.a16
.i16
  rep #$30
  ply
  plx
  pld
  pla
  plb
  plp
  rts
  .assert * = $9824, error, "register restore"

; ---- $9891: unrolled word copy, DB:X -> DB:Y, 32 words, highest first;
; $98F1 enters it sixteen pairs before the end.
at $9891
.a16
.i16
.repeat 32, j
  lda a:$3E - 2 * j, x
  sta a:$3E - 2 * j, y
.endrepeat
  .assert * = $9951, error, "word copy"
  rts

; ---- $9994: long-call form of the block fill.
at $9994
  jsr $9998
  rtl

; ---- $9998: block fill: A = length, X = fill word, Y = start, bank DB.
fill_9998:
  phx
  cmp #$0040
  bcc @rest
  pha
  lsr a
  lsr a
  lsr a
  lsr a
  lsr a
  lsr a
  tax
  clc
@block:
  lda $03, s
  jsr $99BD
  tya
  adc #$0040
  tay
  dex
  bne @block
  pla
  and #$003F
@rest:
  tax
  pla
  .assert * = $99BA, error, "fill driver"
; STAND-IN for the remainder code at $99BA (not translated).
  jmp ($9A1E)

; ---- $99BD: unrolled store chain, 32 stores of A through DB:Y, then RTS.
  .assert * = $99BD, error, "store chain"
.repeat 32, j
  sta a:$3E - 2 * j, y
.endrepeat
  .assert * = $9A1D, error, "store chain end"
  rts
; STAND-IN pointer used by the stand-ins at $99BA and $9DD9: the RTS above.
  .word $9A1D

; STAND-IN code at the interpreter-only dispatch rows.
at $9AEC
  rts
at $9B02
  rts
at $9B2F
  rts
at $9B45
  rts
at $9B59
  rts

; ---- $9B8A: script selection: DP $17-$19 = $03 : word at $03:D5E5 + 2n.
at $9B8A
  sep #$20
.a8
  lda #$03
  sta $19
  rep #$30
.a16
.i16
  lda $20
  asl a
  tax
  lda f:$03D5E5, x
  sta $17
  rts

; STAND-IN code at the interpreter-only dispatch rows.
at $9BA4
  rts
at $9BC4
  rts

; ---- $9CEF: empty routine; $9CF0: register-saving entry.
at $9CEF
  rts
  php
  rep #$30
  phb
  pha
  phd
  phx
  phy
  ldx #$0017
  lda f:$7E3367
  tay
  lda #$0025
  .assert * = $9D03, error, "register-saving entry"
; STAND-IN for the code at $9D03 (not translated): restore and return.
  jmp ($9D06)
  .word $9D08
  ply
  plx
  pld
  pla
  plb
  plp
  rts

; STAND-IN code at the interpreter-only dispatch rows.
at $9D6B
  rtl
at $9D75
  rts

; ---- $9DBD: script byte decoder.
at $9DBD
decode_9DBD:
  lda [$17]
  inc $17
  and #$00FF
  cmp #$0080
  bcc @class
  eor $1D
  sta [$1A]
  inc $1A
  inc $1A
  rts
@class:
  cmp #$0030
  bcs @string
  asl a
  tax
  .assert * = $9DD9, error, "command bytes"
; STAND-IN for the command code at $9DD9 (not translated).
  jmp ($9A1E)
  nop
  nop
  nop
@string:
  .assert * = $9DDF, error, "string bytes"
  ldx #$0000
  sbc #$0030
  beq @found
  tay
@walk:
  lda f:$03BA35, x
  and #$00FF
  sta $64
  txa
  sec
  adc $64
  tax
  dey
  bne @walk
@found:
  txa
  clc
  adc #$BA36
  tay
  sep #$20
.a8
  lda #$03
  xba
  lda f:$03BA35, x
  tyx
  rep #$30
.a16
.i16
  jmp $A7F9
  .assert * = $9E0E, error, "decoder end"
