; Guest code of $02:9000-$97FF as far as it is reconstructed: the word cap
; ($95C7), the negation ($95DE), the mode-selected divide ($9727) with its
; divisor choice ($974D), the handler entries $97D9, $97F6 and $97FF (which
; go on in the $02:9800 window), and the end of the table of record bases
; that begins at $02:8F4A.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B02_9000"
.org $9000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

.a8
.i16

; STAND-IN: the record bases of the slots $5B-$7F (game data; the table
; begins at $8F4A), with the bare return of the interpreter-only row $902A
; in its word of slot $70.
.repeat 21, i
  .word $0500 + $40 * ($5B + i)
.endrepeat
  here $902A
  rts
  .byte $FF
.repeat 15, i
  .word $0500 + $40 * ($71 + i)
.endrepeat
  here $904A

; STAND-IN: the routines of the interpreter-only rows, each a bare return.
at $90A0
  rts
at $90E2
  rts
at $9109
  rts
at $9136
  rts
at $91A0
  rts
at $9209
  rts
at $9291
  rts

; STAND-IN: the table of handlers that $97F3 jumps through (X = 2 x dp $DE),
; every word $9760, the return at the end of $974D, so that a handler returns
; to the caller of $97D9. The rows $933C, $93BE, $93C4 and $9426 lie at even
; offsets in it: the low byte of their word is their bare return.
at $933C
handlers_933C:
.repeat 128
  .word $9760
.endrepeat
  here $943C
.assert ($93BE - $933C) .mod 2 = 0 && ($93C4 - $933C) .mod 2 = 0 && ($9426 - $933C) .mod 2 = 0, error, "a row at an odd offset"
at $9469
  rts
at $94BE
  rts
at $9512
  rts

; ---- $95C7: $0477 := dp $16 - dp $14 when $0477 + dp $14 reaches dp $16;
; the caller's P comes back.
at $95C7
cap_95C7:
  php
  rep #$30
.a16
  here $95CA
  lda z:$14
  clc
  adc $0477
  here $95D0
  cmp z:$16
  bcc @done
  here $95D4
  lda z:$16
  sec
  here $95D7
  sbc z:$14
  sta $0477
@done:
  here $95DC
  plp
.a8
  rts

; ---- $95DE: dp $77 := -dp $77.
  here $95DE
negate_95DE:
  rep #$30
.a16
  here $95E0
  lda z:$77
  eor #$FFFF
  inc a
  here $95E6
  sta z:$77
  sep #$20
.a8
  rep #$10
  here $95EC
  rts
at $95ED
  rts
at $9626
  rts
at $96B4
  rts
at $96D4
  rts

; ---- $9727: dp $77 divided in place by the hardware divider: mode dp $39
; = $80 by $974D's 1 or 2, $81 by dp $B3; any other mode leaves it.
at $9727
divide_9727:
  ldx z:$77
  here $9729
  stx $4204
  here $972C
  ldx z:$78
  here $972E
  stx $4205
  here $9731
  lda z:$39
  cmp #$80
  beq @status
  cmp #$81
  beq @count
  here $973B
  rts
@status:
  here $973C
  jsr divisor_974D
  bra @start
@count:
  here $9741
  lda z:$B3
@start:
  here $9743
  jsl $009726
  here $9747
  ldx $4214
  here $974A
  stx z:$77
  here $974C
  rts

; ---- $974D: 1 when bit 7 or 6 of $1021 or of $10A1 is set, else 2.
  here $974D
divisor_974D:
  lda $1021
  and #$C0
  bne @one
  lda $10A1
  and #$C0
  bne @one
  lda #$02
  here $975D
  rts
@one:
  lda #$01
  here $9760
  rts
at $9761
  rts
at $976D
  rts
at $978B
  rts
at $9797
  rts
at $97B8
  rts
at $97BE
  rts
at $97CD
  rts
at $97D3
  rts

; ---- $97D9: with bit 3 of dp $11 clear and dp $8B and dp $8D on the same
; side of 2, the fixed pair of $988E; otherwise the handler of dp $DE, by
; the jump through the table at $97F3 (left to the interpreter).
at $97D9
choose_97D9:
  sep #$20
  rep #$10
  here $97DD
  lda z:$11
  and #$08
  bne @handler
  here $97E3
  jsr $9964
  inc a
  bne @handler
  here $97E9
  jmp $988E
@handler:
  lda #$00
  xba
  here $97EF
  lda z:$DE
  asl a
  tax
  here $97F3
  jmp (handlers_933C,x)

; ---- $97F6: dp $B7 := dp $28, then the body with the code 5.
  here $97F6
  lda z:$28
  here $97F8
  sta z:$B7
  lda #$05
  here $97FC
  jmp $9895

; ---- $97FF: its load of dp $12; the rest lies in the $02:9800 window.
  here $97FF
  .byte $A5           ; lda z:$12 (operand at $9800)
