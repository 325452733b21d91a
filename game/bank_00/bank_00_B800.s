; Guest code of $00:B800-$BFFF: the two $0505 stores, the sixteen-byte table
; upload through direct page $21/$22 and the set-up at $BD64. Bytes outside
; these routines are unknown here and left as filler; code marked STAND-IN
; only gives the interpreter something to run where the game's own code
; continues (never translated, never compared with the game image).
.p816
.smart -
.segment "B00_B800"
.org $B800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $B908, $B912: $2D (or $2C) at DB:$0505 with an 8-bit accumulator; P
; comes back as it was.
at $B908
  php
  sep #$20
.a8
  lda #$2D
  sta a:$0505
  plp
  rts
  .assert * = $B912, error, "store $2D"
  php
  sep #$20
  lda #$2C
  sta a:$0505
  plp
  rts
  .assert * = $B91C, error, "store $2C"

; ---- $BC49: A's low byte to DP $21, then sixteen table bytes from
; DB:$D7F4 + X to DP $22 (the CGRAM ports when D = $2100). Entered M=1 X=1.
at $BC49
.a8
.i8
  sta $21
.repeat 16, i
  lda a:$D7F4 + i, x
  sta $22
.endrepeat
  rts
  .assert * = $BC9C, error, "table upload"

; ---- $BD64: $5555 at DB:$0C20, then the registers for the rest.
at $BD64
.a16
.i16
  lda #$5555
  sta a:$0C20
  ldx #$0C20
  ldy #$0C22
  lda #$01FD
  .assert * = $BD73, error, "set-up at $BD64"
; STAND-IN for the code at $BD73 (not translated): return.
  jmp ($BD76)
  .word $BD78
  rts
