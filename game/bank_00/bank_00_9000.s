; Guest code of $00:9000-$97FF, the shared routine library, as far as it is
; reconstructed: the second random generator $963D, the empty long routine
; $969F, the software multiply and divide, the hardware multiply and divide
; entries, the bit scan, the bit-flag routines and their game-flag wrappers,
; the random byte below a bound $9783 and the bit-address routine $97DA with
; its mask lookup $97F2. The other routines of the window are not rebuilt yet
; (their bytes are filler). Lines marked UNCONFIRMED are one of several
; encodings of the same length and effect; data marked STAND-IN is not the
; game's and is never compared with the game image.
.p816
.smart -
.segment "B00_9000"
.org $9000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $963D: second generator. The state at $70:1FFB becomes 4s + s + $3711
; with the carries fed forward; A = the word at $70:1FFC (the new high byte
; and the byte after it). Entered by JSR with 16-bit A.
at $963D
.a16
.i16
  lda f:$701FFB
  asl a
  asl a
  adc f:$701FFB
  adc #$3711
  sta f:$701FFB
  lda f:$701FFC
  rts
  .assert * = $9653, error, "second generator"

; ---- $969F: returns at once.
at $969F
  rtl

; ---- $96B3: $009E/$00A0 = $0098 x $009C, shift and add, 16 passes.
at $96B3
multiply_96B3:
  php
  rep #$30
.a16
.i16
  phd
  pha
  phx
  phy
  pea $0000           ; UNCONFIRMED: D = 0 (LDA #0 / TCD is as long)
  pld
  lda $9C
  sta $A4
  stz $9E
  ldx #$0010
  ldy $98
@pass:
  asl $9E
  rol $A0
  asl $A4
  bcc @next
  tya
  clc
  adc $9E
  sta $9E
  bcc @next
  inc $A0
@next:
  dex
  bne @pass
  ply
  plx
  pla
  pld
  plp
  rtl
  .assert * = $96E4, error, "software multiply"

; ---- $96E4: $009E/$00A0 = $0098/$009A / $009C, remainder $00A2; restoring
; division, one quotient bit per pass, 32 passes. Y is not saved.
divide_96E4:
  php
  rep #$30
  phd
  pha
  phx
  pea $0000           ; UNCONFIRMED: D = 0 (LDA #0 / TCD is as long)
  pld
  lda $98
  sta $A4
  lda $9A
  sta $A6
  stz $A2
  ldx #$0020
@pass:
  asl $9E
  rol $A0
  asl $A4
  rol $A6
  rol $A2
  lda $A2
  bcc @try            ; UNCONFIRMED: the order of the two subtractions
  sbc $9C
  bra @keep
@try:
  sec
  sbc $9C
  bcc @next
@keep:
  sta $A2
  inc $9E
@next:
  dex
  bne @pass
  plx
  pla
  pld
  plp
  rtl
  .assert * = $971E, error, "software divide"

; ---- $971E: the multiplier: DB:$4203 = A (low byte).
  php
  sep #$20
.a8
  sta $4203
  plp
  rtl

; ---- $9726: the divider: DB:$4206 = A (low byte); two exchanges wait.
  php
  sep #$20
  sta $4206
  xba
  xba
  plp
  rtl

; ---- $9730: A = number of the lowest set bit of the 16-bit A.
  .assert * = $9730, error, "bit scan"
scan_9730:
  php
  rep #$30
.a16
.i16
  phx
  ldx #$FFFF
@scan:
  inx
  lsr a
  bcc @scan
  txa
  plx
  plp
  rtl
  .assert * = $973F, error, "bit scan end"

; ---- $974E, $9754, $975A: set, clear and test bit n (A) of the array at D;
; D is left on the bit's byte.
at $974E
  jsr $97DA
  tsb $00
  rtl
  jsr $97DA
  trb $00
  rtl
  jsr $97DA
  and $00
  rtl

; ---- $9760, $976B, $9776: the same on the game-flag array at $0EA8.
  .assert * = $9760, error, "flag wrappers"
  phd
  pea $0EA8
  pld
  jsl $00974E
  pld
  rtl
  phd
  pea $0EA8
  pld
  jsl $009754
  pld
  rtl
  phd
  pea $0EA8
  pld
  jsl $00975A
  pld
  inc a
  dec a
  rtl

; ---- $9783: $00A9 = h mod $00A8 (h when the bound is 0), h the high byte of
; the stepped state at $70:1FFE, which also takes in the word at DB:$0E96.
  .assert * = $9783, error, "random byte"
random_9783:
  php
  phd
  rep #$30
  pha
  pea $005E           ; UNCONFIRMED: D = $005E (LDA # / TCD is as long)
  pld
  lda f:$701FFE
  asl a
  asl a
  adc f:$701FFE
  adc #$3711
  adc $0E96
  sta f:$701FFE
  sep #$20
.a8
  xba
  sta $4B
  .assert * = $97A5, error, "dividend write"
  sta $4204
  stz $4205
  lda $4A
  beq @done
  jsl $009726
  lda $4216
  sta $4B
@done:
  rep #$30
.a16
  pla
  pld
  plp
  rtl
  .assert * = $97BE, error, "random byte end"

; ---- $97DA: D += n >> 3 (n = low byte of A), A = mask of bit n AND 7 in the
; caller's width; $97F2 looks the mask up by its index (7 - (n AND 7)).
at $97DA
  php
  rep #$30
  and #$00FF
  pha
  lsr a
  lsr a
  lsr a
  phd
  clc
  adc $01,s
  tcd
  pla
  pla
  and #$0007
  eor #$0007
  plp
  .assert * = $97F2, error, "mask lookup"
  phx
  asl a
  tax
  lda f:$0097FB,x
  plx
  rts
  .assert * = $97FB, error, "bit address end"

; STAND-IN mask words, $97FB + 2 * (7 - b) for bit b: bit b in the low byte,
; bit 7 - b in the high byte (so that a word access shows in the results).
; The table goes on at $9800 in bank_00_9800.s.
  .word $0180, $0240
  .byte $20
  .assert * = $9800, error, "mask words"
