; Guest code of $00:A000-$A7FF, as far as it is reconstructed: the script
; commands from $A06E to $A1AB (operand loads, fixed-script jumps, the
; pointer-table fetch, the heads of nested scripts), from $A3D5 to $A755
; (compare-and-jumps, jumps, flag and test jumps, the nested-script routine
; $A71C) and the start of the parameter store routine $A7F9
; (its first four instructions; the code from $A801 on is not translated).
; Code marked STAND-IN runs only in the interpreter and is never compared
; with the game image.
;
; Script commands are entered by the interpreted script loop with JSR, with
; 16-bit A and index registers. Operands are read through the script pointer
; at DP $17-$19: a byte operand is a 16-bit read masked to its low byte, a
; word operand a 16-bit read; each consumed byte is one INC of the low word
; (it never carries into the bank byte).
.p816
.smart -
.segment "B00_A000"
.org $A000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $A06E: script command: DP $2E-$2F = $0EA6.
at $A06E
.a16
.i16
  lda #$0EA6
  sta $2E
  rts

; ---- $A074: DP $2E-$2F = a word operand.
at $A074
  lda [$17]
  inc $17
  inc $17
  sta $2E
  rts

; ---- $A07D: DP $1E = a byte operand (8-bit store, $1F untouched).
at $A07D
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
.a8
  sta $1E
  rts
.a16

; ---- $A089: DP $3F-$41 = a long address (word, then bank byte).
at $A089
  lda [$17]
  inc $17
  inc $17
  sta $3F
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
.a8
  sta $41
  rts
.a16

; ---- $A09D: DP $27 = a byte operand.
at $A09D
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
.a8
  sta $27
  rts
.a16

; ---- $A0A9: DP $1D = a byte operand.
at $A0A9
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
  rep #$10
.a8
  sta $1D
  rts
.a16

; ---- $A0B7: DP $25-$26 = a word operand.
at $A0B7
  lda [$17]
  inc $17
  inc $17
  sta $25
  rts

; ---- $A0C0, $A0DF, $A0FE: commands that run wholly in the interpreter.
; STAND-IN for each (not translated): a jump through a pointer to a plain
; return, so that the interpreter leaves every register as it found it.
.repeat 3, k
at $A0C0 + 31 * k
  jmp ($A0C3 + 31 * k)
  .word $A0C5 + 31 * k
  rts
.endrepeat

; ---- $A11D: DP $28-$29 = a word operand, DP $2A-$2B = a second one.
at $A11D
  lda [$17]
  inc $17
  inc $17
  sta $28
  lda [$17]
  inc $17
  inc $17
  sta $2A
  rts

; ---- $A13C: working value = a byte operand, then the nested script at
; $03:A7F6.
at $A13C
  lda [$17]
  inc $17
  and #$00FF
  sta $9E
  stz $A0
  lda #$0003
  ldx #$A7F6
  jmp $A71C

; ---- $A150, $A15C: the script goes on at a fixed address of bank $03
; (bank byte first, then the low word).
.repeat 2, k
at $A150 + 12 * k
.a16
  sep #$20
.a8
  lda #$03
  sta $19
  ldx #(k = 0) * $AEA7 + (k = 1) * $8457
  stx $17
  rts
.endrepeat
.a16

; ---- $A168, $A17E: DP $4F = a byte operand, then the nested script at
; $03:A831 or $03:A895.
.repeat 2, k
at $A168 + 22 * k
.a16
  lda [$17]
  inc $17
  and #$00FF
  sep #$20
.a8
  sta $4F
  rep #$30
.a16
  lda #$0003
  ldx #(k = 0) * $A831 + (k = 1) * $A895
  jmp $A71C
.endrepeat

; ---- $A1AB: DP $9E-$9F = the word at offset B of the table that the long
; pointer at DB:W addresses (operands: word W, byte B). The bank byte of the
; pointer is pushed with a zero byte below it, so that the second pull
; leaves DB = $00.
at $A1AB
  lda [$17]
  inc $17
  inc $17
  tax
  lda [$17]
  inc $17
  and #$00FF
  clc
  adc a:$0000, x
  tay
  lda a:$0002, x
  and #$00FF
  pha
  plb
  lda a:$0000, y
  tax
  lda a:$0002, y
  plb
  stx $9E
  rts

; ---- $A342: the range of the tile buffer at DP $3F-$41 that was drawn since
; the last request (DP $44 low, DP $46 high bound) becomes a VRAM transfer:
; descriptor at $01EB-$01EF, VRAM word address at DP $48, request bits in
; $00D2, then the range is emptied. Every register is saved and restored by
; the shared end at $981B. The descriptor is complete before the request
; bits are set, for a vertical blank that runs in between.
at $A342
  php
  rep #$30
.a16
.i16
  phb
  pha
  phd
  phx
  phy
  lda $46
  beq done_A342
  lda $40
  sta a:$01EE
  lda $44
  sta a:$01ED
  sec
  sbc $3F
  lsr a
  adc $42
  sta $48
  lda $46
  sec
  sbc $44
  sta a:$01EB
  lda #$00E0
  tsb a:$00D2
  lda #$FFFF
  sta $44
  stz $46
done_A342:
  jmp $981B

; ---- $A378: set bit 7 of the flag word $00D0 (Z: it was clear).
  .assert * = $A378, error, "flag bit 7"
  lda #$0080
  tsb a:$00D0
  rts

; STAND-IN code at the interpreter-only row $A37F.
at $A37F
  rts

; ---- $A39C: unless bit 6 of $00D0 is set, tile $00FF through the drawing
; pointer (the store tail of $9DBD at $9DC9).
at $A39C
  lda #$0040
  and a:$00D0
  beq :+
  rts
: lda #$00FF
  jmp $9DC9

; STAND-IN code at the interpreter-only row $A3AB.
  .assert * = $A3AB, error, "row after the tile output"
  rts

; ---- $A3D5-$A3FC: compare the working value with a byte operand n (through
; $B1C3: C = value >= n, Z = value = n), then jump to the word operand that
; follows (at $A406) or step over it (at $A401).
at $A3D5
  jsr $B1C3          ; > n
  bcc skip
  beq skip
  bra jump
  jsr $B1C3          ; >= n
  bcc skip
  bra jump
  jsr $B1C3          ; < n
  bcs skip
  bra jump
  jsr $B1C3          ; <= n
  bcc jump
  beq jump
  bra skip
  jsr $B1C3          ; = n
  bne skip
  bra jump
  jsr $B1C3          ; /= n
  bne jump
skip:
  inc $17
  inc $17
  rts
jump:
  lda [$17]
  sta $17
  rts

; ---- $A519: the script goes on at the word operand, in its own bank.
at $A519
  lda [$17]
  sta $17
  rts

; ---- $A51E: the script goes on at a long address (word, then bank byte).
  lda [$17]
  inc $17
  inc $17
  tax
  sep #$20
.a8
  lda [$17]
  sta $19
  stx $17
  rts
.a16

; ---- $A52E: the script goes on at the long address in DP $9E-$A0.
  lda $9E
  sta $17
  sep #$20
.a8
  lda $A0
  sta $19
  rts
.a16

; ---- $A563, $A572: test game flag n (a byte operand) in the array at $0EA8
; and jump when it is set ($A563) or clear ($A572); else step over the target.
at $A563
  lda [$17]
  inc $17
  and #$00FF
  jsl $009776
flag_set:
  bne $A519
  bra step_over
  lda [$17]
  inc $17
  and #$00FF
  jsl $009776
flag_clear:
  beq $A519
  bra step_over

; ---- $A581, $A586: the test routine $B1A1 decides (Z clear: $A581 jumps,
; Z set: $A586 jumps).
  jsr $B1A1
  bra flag_set
  jsr $B1A1
  bra flag_clear
at $A597
step_over:
  inc $17
  inc $17
  rts

; ---- $A708: the nested script at a long address operand.
at $A708
  lda [$17]
  inc $17
  inc $17
  tax
  lda [$17]
  inc $17
  and #$00FF
  bra $A71C

; ---- $A71C: run the nested script at bank A, address X through the script
; runner $9D75; the outer pointer waits in B (bank) and Y (low word). Bit 3
; of $00DB is clear during the run and set again afterwards if it was set.
at $A71C
  sep #$20
.a8
  xba
  lda $19
  ldy $17
  xba
  sta $19
  stx $17
  lda #$08
  and a:$00DB
  php
  lda #$08
  trb a:$00DB
  jsr $9D75
  plp
  beq restore
  lda #$08
  tsb a:$00DB
restore:
  xba
  sta $19
  sty $17
  rts
.a16

; ---- $A755: the nested script at a word operand in the current bank (the
; word at DP $19: its low byte is the bank byte).
at $A755
  lda [$17]
  inc $17
  inc $17
  tax
  lda $19
  bra $A71C

; ---- $A7F9: DP $64-$65 = A, DP $62-$63 = X, then 8-bit A and index.
at $A7F9
.a16
.i16
  sta $64
  stx $62
  sep #$20
; SEP #$10: its operand byte and the code from $A801 on lie in the next
; window (bank_00_A800.s).
  .byte $E2
  .assert * = $A800, error, "end of the window"
