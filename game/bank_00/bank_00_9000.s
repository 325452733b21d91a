; Guest code of $00:9000-$97FF, the shared routine library, as far as it is
; reconstructed: the row-table clear $9014, the row values $90A3, the row
; fill $9111 with its flag columns $91A9, the block totals $91D4 with the
; column routines $9245 and $9253, the sound-queue flush $9273 with its
; wrapper $9264, the condition code $951C and the tests on the record pair $95FB-$9636, the
; indexed call $97BE, the second random generator $963D, the empty long routine
; $969F, the software multiply and divide, the hardware multiply and divide
; entries, the bit scan, the bit-flag routines and their game-flag wrappers,
; the random byte below a bound $9783 and the bit-address routine $97DA with
; its mask lookup $97F2. $92FC and $9342 are stand-ins; the gaps between the
; routines are filler. Lines marked UNCONFIRMED are one of several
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

; ---- $9014: clears the row table $7E:3669-$7E:3748: the zero word at its
; start, then the block move copies it forward over the rest.
at $9014
.a8
.i16
clear_9014:
  php
  phd
  rep #$30
.a16
.i16
  lda #$0000
  sta f:$7E3669
  ldx #$3669
  ldy #$366B
  lda #$00DD
  .assert * = $9028, error, "row table clear"
; The move of $DE bytes, which the interpreter runs.
  mvn #$7E, #$7E
; STAND-IN for what follows the move ($902B-): gives back D and P, returns.
  pld
  plp
  rts

; ---- $90A3: the row values of the status bytes D+$31, D+$35-$37: each bit
; group's value goes to the row fill $9111 (Y passes through as the block's
; row offset); k - b is the complement of b plus k plus one.
at $90A3
.a8
.i8
values_90A3:
  lda $31
  bmi @group1
  jsr fill_9111
@group1:
  lda $35
  and #$E0
  beq @group2
  jsl $009730
  eor #$FF
  sec                 ; UNCONFIRMED: SEC then k, or CLC then k + 1
  adc #$36
  jsr fill_9111
@group2:
  lda $36
  and #$C0
  bne @high2
  lda $35
  and #$1F
  beq @group3
  jsl $009730
  clc
  adc #$08
  bra @sub2
@high2:
  jsl $009730
@sub2:
  eor #$FF
  sec                 ; UNCONFIRMED: as above
  adc #$3E
  jsr fill_9111
@group3:
  lda $36
  and #$3C
  beq @group4
  jsl $009730
  eor #$FF
  sec                 ; UNCONFIRMED: as above
  adc #$3E
  jsr fill_9111
@group4:
  lda $37
  and #$80
  bne @high4
  lda $36
  and #$03
  beq @done
  jsl $009730
  clc
  adc #$08
  bra @sub4
@high4:
  jsl $009730
@sub4:
  eor #$FF
  sec                 ; UNCONFIRMED: as above
  adc #$46
  jsr fill_9111
@done:
  rts
  .assert * = $9111, error, "row values"

; ---- $9111: fills one row of the block at Y from the look-up of A at
; $02:8AE0: a value from $2F on picks rows 1-4 by thresholds and takes all
; the work bytes; a smaller one writes the flag columns of row 0, which in
; block 0 is then copied to one of rows 10-13 by the block move at $919F.
fill_9111:
  php
  phd
  sep #$30
  pea $007E
  plb
  phy
  pea $0400
  pld
  sta $3A
  jsl $028AE0
  lda $3A
  cmp #$2F
  bcc @row0
  ldx #$10
  cmp #$32
  bcc @step
  ldx #$20
  cmp #$39
  bcc @step
  ldx #$30
  cmp #$3D
  bcc @step
  ldx #$40
  clc                 ; UNCONFIRMED: the row step by X (TAY and CPY are as long)
@step:
  txa
  adc $01,s
  tax
  jsr flags_91A9
  lda $DB
  sta $3670,x
  lda $DC
  sta $3671,x
  lda $E5
  sta $3672,x
  lda $E6
  adc $366A,x
  sta $366A,x
  lda $E7
  sta $366E,x
  lda $E8
  sta $366D,x
  lda $E9
  sta $366F,x
  bra @exit
@row0:
  plx
  phx
  jsr flags_91A9
  cpx #$50
  bcs @exit
  rep #$30
.a16
.i16
  lda $3A
  and #$00FF
  ldy #$3709
  cmp #$0023
  bcc @copy
  ldy #$3719
  cmp #$0026
  bcc @copy
  ldy #$3729
  cmp #$0029
  bcc @copy
  ldy #$3739
@copy:
  ldx #$3669
  lda #$000F
  .assert * = $919F, error, "row copy operands"
; The move of row 0 to the chosen row, which the interpreter runs.
  mvn #$7E, #$7E
; STAND-IN for the instruction after the move ($91A2): 8-bit index
; registers, so that the exit pulls the one-byte Y.
  sep #$30
.a8
.i8
@exit:
  ply
  plb
  pld
  plp
  rts
  .assert * = $91A9, error, "row fill"

; ---- $91A9: the flag columns 0-3 of the row at DB:$3669+X: 5 for each of
; bits 3, 2, 1, 0 of D+$E4 that is set, else 0. Y = the flag byte.
flags_91A9:
  lda $E4
  tay
  and #$08
  beq :+
  lda #$05
: sta $3669,x
  tya
  and #$04
  beq :+
  lda #$05
: sta $366A,x
  tya
  and #$02
  beq :+
  lda #$05
: sta $366B,x
  tya
  and #$01
  beq :+
  lda #$05
: sta $366C,x
  rts
  .assert * = $91D4, error, "flag columns"

; ---- $91D4: the totals of block (A AND 1) into its record ($1000 or $1080
; through D): column sums with the carry chained, column ORs, the low
; nibble of $2E, the bits of $21 that $3B names cleared, and $22-$25.
.a16
.i16
totals_91D4:
  php
  phd
  sep #$30
.a8
.i8
  pea $007E
  plb
  clc                 ; UNCONFIRMED: where the carry is cleared before the sums
  pea $1000
  pld
  ldx #$00
  bit #$01            ; UNCONFIRMED: the bit-0 test (AND #$01 is as long)
  beq @sums
  pea $1080
  pld
  ldx #$50
@sums:
  jsr sum_9253
  sta $2A
  jsr sum_9253
  sta $2B
  jsr sum_9253
  sta $2C
  jsr sum_9253
  sta $2D
  jsr sum_9253
  sta $41
  jsr sum_9253
  sta $3E
  jsr sum_9253
  sta $3F
  jsr or_9245
  sta $3A
  jsr or_9245
  sta $3B
  lda #$0F
  trb $2E
  jsr or_9245
  and #$0F
  tsb $2E
  lda $3B
  trb $21
  lda $2A
  adc $26
  sta $22
  lda $2B
  adc $27
  sta $23
  lda $2C
  adc $28
  sta $24
  lda $2D
  adc $29
  sta $25
  plb
  pld
  plp
  rts
  .assert * = $9245, error, "block totals"

; ---- $9245: A = the OR of the column at X over rows 1-4; X + 1.
.a8
.i8
or_9245:
  lda $3679,x
  ora $3689,x
  ora $3699,x
  ora $36A9,x
  inx
  rts

; ---- $9253: A = the sum of the column at X over rows 0-4 with the carry
; in; X + 1.
sum_9253:
  lda $3669,x
  adc $3679,x
  adc $3689,x
  adc $3699,x
  adc $36A9,x
  inx
  rts
  .assert * = $9264, error, "column sum"

; ---- $9264: calls the flush unless it is running (bit 5 of $00D9); leaves
; A, X and Y 16 bits wide, the index high bytes cleared by the 8-bit switch.
at $9264
.a16
.i16
flush_wrapper_9264:
  sep #$30
.a8
.i8
  lda #$20
  and a:$00D9
  bne @busy
  jsr flush_9273
@busy:
  rep #$30
.a16
.i16
  rts
  .assert * = $9273, error, "flush wrapper"

; ---- $9273: sends the pending slots of the queue at $0500 (through D) to
; the sound routine at $0D:8004 by the block at $0600: slot 0 as class 1,
; slot 1 as class 2, slot 2 with its own class. The hold bit (bit 2 of
; $00E2) keeps slot 0, and slot 2 unless its class is 2 or $10-$1F.
; Interrupts are taken while the slots go out. Leaves D = $0500, 16-bit X/Y.
.a8
.i8
flush_9273:
  rep #$10
.i16
  lda #$20
  tsb a:$00D9
  pea $0500
  pld
  cli
  lda a:$00E2         ; UNCONFIRMED: the hold test (LDA #$04 / BIT $00E2 is as long)
  and #$04
  bne @slot1
  lda $00
  bmi @slot1
  sta $0601
  ldx $01
  stx $0602
  lda #$01
  sta $0600
  jsl $0D8004
  .assert * = $929B, error, "slot 0 call"
  lda #$FF
  sta $00
  ldx $03
  stx $01
@slot1:
  lda $05
  bmi @slot2
  lda $05
  sta $0601
  ldx $06
  stx $0602
  lda #$02
  sta $0600
  jsl $0D8004
  .assert * = $92BA, error, "slot 1 call"
  lda #$FF
  sta $05
  ldx $08
  stx $06
@slot2:
  lda $0A
  beq @done
  cmp #$02            ; UNCONFIRMED: the order of the class tests
  beq @send
  cmp #$10
  bcc @held
  cmp #$20
  bcc @send
@held:
  lda a:$00E2
  and #$04
  bne @done
@send:
  ldx $0A
  stx $0600
  ldx $0C
  stx $0602
  jsl $0D8004
  .assert * = $92E7, error, "slot 2 call"
  stz $0A
@done:
  sei
  lda #$20
  trb a:$00D9
  rts
  .assert * = $92F0, error, "flush"

; ---- $92FC and $9342 run in the interpreter. STAND-IN code: the lowest set
; bit of A by the bit scan, and a column sum, each a call of a routine with
; native variants.
at $92FC
.a8
.i8
  jsl $009730
  rts
at $9342
  jsr sum_9253
  rts

; ---- $951C: the condition code of the record pair at $1000/$1080 in A
; ($0015, $0016, $0017 or $0000), the first matching test deciding.
at $951C
.a16
.i16
code_951C:
  lda $102F
  and #$0003
  bne @c15
  lda $108F
  bmi @c00
  lda $10A0
  bmi @c17
  and #$7800
  bne @c16
  lda $10AF
  and #$0002
  bne @c15
  .assert * = $953B, error, "condition tests"
@c00:                 ; UNCONFIRMED: the order of the four returns
  lda #$0000
  rts
@c15:
  lda #$0015
  rts
@c16:
  lda #$0016
  rts
@c17:
  lda #$0017
  rts
  .assert * = $954B, error, "condition code"

; ---- $95FB, $960E, $9613, $961D: tests on the record pair, the answer in Z.
at $95FB
  lda $102F
  ora $10AF
  and #$0003
  ora $1021
  ora $10A1
  and #$00FF
  rts
  .assert * = $960E, error, "status bits of both records"
  jsr pair_961D
  bne @no
  .assert * = $9613, error, "offset $21 of both records"
  lda $1021
  ora $10A1
  and #$00FF
@no:
  rts
  .assert * = $961D, error, "offset $21 test end"
pair_961D:
  lda $102F
  ora $10AF
  and #$0003
  beq @yes
  lda $1014
  cmp $1016
  bne @yes
  lda $1094
  cmp $1096
@yes:
  rts
  .assert * = $9637, error, "equal words test"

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

; ---- $97BE: calls entry A (low byte) of the routine table whose address the
; caller pushed before its JSL, in the caller's bank: the return address is
; moved over the table address and the entry written in its place, and the
; return-from-interrupt at $97D9 jumps there with the caller's status byte.
; The chosen routine's RTS then returns behind the caller's JSL.
.a8
.i8
  php
  phb
  rep #$30
.a16
.i16
  phy
  and #$00FF
  asl a
  tay
  lda $06,s
  pha
  plb
  plb
  lda ($08,s),y
  tay
  lda $05,s
  sta $08,s
  tya
  sta $05,s
  ply
  plb
  .assert * = $97D9, error, "indexed call"
  rti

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
