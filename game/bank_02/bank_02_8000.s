; Guest code of $02:8000-$87FF as far as it is reconstructed: the record
; order list by random keys ($82F9), the record status readers ($8532,
; $8725) and the slot amount loop ($8600) with the amount application and
; quarter level of one slot ($8611).
; Lines marked UNCONFIRMED are one of several encodings of the same length
; and effect. Bytes marked STAND-IN are not the game's and are never compared
; with the game image.
.p816
.smart -
.segment "B02_8000"
.org $8000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

.a8
.i16

; STAND-IN: the routines of the interpreter-only rows $8000, $80A0 and
; $8187, each a bare return.
  here $8000
  rts
at $80A0
  rts
at $8187
  rts

; ---- $82F9: the slot indices of the range that the mode [$0476] picks
; (1: slots 2-4, 2: slots 0-1, else 0-4) at $047C on, their keys at $0481
; on, sorted by key, largest first; a key is the record's byte $24 (2 when
; its status bit 7 or 6 is set) plus a draw below half of it. $048A counts
; the records without those bits. Leaves D = $0400 and the mode 0.
at $82F9
order_82F9:
  sep #$20
  rep #$10
  here $82FD
  pea $0400
  here $8300
  pld
  stz z:$8A
  stz z:$87
  lda z:$76
  dec a
  bne @not_one
  lda #$02
  sta z:$87
  lda #$03
  sta z:$88
  bra @range
@not_one:
  dec a
  bne @all
  lda #$02
  sta z:$88
  bra @range
@all:
  lda #$05
  sta z:$88
@range:
  lda z:$87
  sta z:$A0
  lda z:$88
  sta z:$A2
  stz z:$A4
  stz z:$A5
@key:
  lda z:$A0
  sta z:$8B
  here $8331
  phd
  here $8332
  jsr $8F22
  here $8335
  lda z:$21
  and #$C0
  beq @clear
  lda #$02
  bra @base
@clear:
  inc $048A
  here $8342
  lda z:$24
@base:
  here $8344
  pld
  here $8345
  pha
  lsr a
  sta a:$00A8
  here $834A
  jsl $009783
  lda a:$00A9
  clc
  here $8352
  adc $01,s
  ldy z:$A4
  here $8356
  sta $0481,y
  lda z:$A0
  here $835B
  sta $047C,y
  here $835E
  pla
  inc z:$A4
  inc z:$A0
  dec z:$A2
  bne @key
  here $8367
  pea $0400
  here $836A
  pld
  here $836B
  sep #$30
.i8
; UNCONFIRMED: the sort reaches the lists and its counters by absolute
; operands (DB is a work-RAM bank here, so the cells of D = $0400): that form
; fills $836D-$83A0 exactly, direct-page operands would leave 13 bytes.
@pass:
  stz $0486
  ldx $0488
@pair:
  dex
  beq @passed
  lda $0481,x
  cmp $0480,x
  beq @pair
  bcc @pair
  ldy $0480,x
  sta $0480,x
  tya
  sta $0481,x
  ldy $047B,x
  lda $047C,x
  sta $047B,x
  tya
  sta $047C,x
  inc $0486
  bra @pair
@passed:
  lda $0486
  bne @pass
  here $83A1
  sep #$20
  rep #$10
.i16
  stz z:$76
  here $83A7
  rts

; STAND-IN: the routine of the interpreter-only row $83A8.
  here $83A8
  rts

; ---- $8532: A = the status byte ($21) of the record that $048D selects in
; its high byte, its byte $10 in the low byte; the caller's D comes back.
at $8532
status_8532:
  phd
  here $8533
  jsr $8F2F
  here $8536
  lda z:$21
  xba
  here $8539
  lda z:$10
  here $853B
  pld
  rts

; STAND-IN: the routine of the interpreter-only row $853D.
  here $853D
  rts

; ---- $8600: the slot amounts of the slots 0-4 applied by $8611.
at $8600
slots_8600:
  ldx #$0400
  stx z:$8D
@slot:
  here $8605
  jsr $8611
  inc z:$8D
  lda z:$8E
  cmp z:$8D
  bcs @slot
  here $8610
  rts

; ---- $8611: the amount word of slot [$048D] applied to its record's value
; (+$14): a negative one raises it, a positive one lowers it down to 0, which
; marks the record (+$21 = $80) and, for the slots 2-4, three more cells.
; Then the quarter level 3 - 4 x value / reference (+$16), at least 0, goes
; to +$2F, $04A0 and, through the table at $8715, to $04BF and $0A05 of the
; slot. Records with status bit 7 or 6 and the amounts 0, $7FFE and $7FFF
; are left alone.
  here $8611
amount_8611:
  phd
  here $8612
  jsr $8F2F
  lda z:$21
  pld
  and #$C0
  beq @amount
  here $861C
  rts
@amount:
  here $861D
  rep #$30
.a16
  lda z:$8D
  and #$000F
  asl a
  tax
  lda z:$D1,x
  bne @apply
@leave:
  here $862A
  sep #$20
.a8
  rep #$10
  here $862E
  rts
.a16
@apply:
  here $862F
  sta z:$A0
  bpl @lower
  here $8633
  phd
  here $8634
  jsr $8F2F
  sec
  lda z:$14
  sbc $04A0
  sta z:$14
  pld
  here $8640
  bra @level
@lower:
  here $8642
  lda $04A0
  cmp #$7FFF
  beq @leave
  cmp #$7FFE
  beq @leave
  here $864F
  phd
  here $8650
  jsr $8F2F
  lda z:$14
  cmp $04A0
  bcc @zero           ; UNCONFIRMED: three branches fill $8658-$865D
  beq @zero
  bra @above
@zero:
  here $865E
  sep #$20
.a8
  here $8660
  rep #$10
  lda #$80
  sta z:$21
  ldx #$0000          ; UNCONFIRMED: the value cleared through X (STZ twice
  stx z:$14           ; is a byte short of $867D)
  pld
  lda #$00
  xba
  lda z:$8D
  cmp #$02            ; UNCONFIRMED: CMP then SBC (SEC, SBC, BCC is a byte
  bcc @wide           ; shorter)
  sbc #$02
  tax
  lda #$FF
  sta $0A02,x
  here $867D
  phd
  here $867E
  jsr $8F2F
  lda z:$60
  pld
  phd
  pea $0F18
  pld
  here $8689
  jsl $00974E
  pld
  dec z:$B3
@wide:
  here $8690
  rep #$30
.a16
  jmp @level
@above:
  here $8695
  sec
  lda z:$14
  sbc $04A0
  sta z:$14
  lda #$0010
  trb z:$21
  pld
@level:
  here $86A3
  phd
  here $86A4
  jsr $8F2F
  lda z:$14
  sta a:$0098
  lda #$0004
  sta a:$009C
  here $86B2
  jsl $0096B3
  lda a:$009E
  sta a:$0098
  lda a:$00A0
  sta a:$009A
  lda z:$16
  sta a:$009C
  here $86C7
  jsl $0096E4
  here $86CB
  sep #$20
.a8
  here $86CD
  rep #$10
  lda a:$009E
  eor #$FF
  clc
  adc #$04
  bpl @floor
  lda #$00
@floor:
  here $86DB
  sta $04A0
  here $86DE
  lda #$00
  xba
  lda $048D
  tax
  phx
  lda $0A20,x
  asl a
  asl a
  clc
  adc $04A0
  tax
  lda $8715,x
  plx
  sta $04BF,x
  sta $0A05,x
  pha
  lda z:$60
  cmp #$4C
  bcs @own            ; UNCONFIRMED: a branch over a jump, the three bytes
  jmp @pulled         ; by which $86DE-$8709 exceeds a plain BCC
@own:
  lda z:$62
  sta $0A05,x
@pulled:
  pla
  here $870A
  lda z:$2F
  and #$FC
  ora $04A0
  sta z:$2F
  pld
  here $8714
  rts

; STAND-IN: the quarter-level table of $8611 (16 bytes, game data).
  here $8715
  .byte $00, $01, $02, $03, $04, $05, $06, $07
  .byte $08, $09, $0A, $0B, $0C, $0D, $0E, $0F

; ---- $8725: dp $95 = $80 when blocks 2-4 all have status bit 7; dp $94 =
; 0 without bit 7 or 6 in block 0, else $FF for [$1090] = $FF, else block
; 1's status bits 7-6.
  here $8725
flags_8725:
  sep #$20
  rep #$10
  lda $1121
  and $11A1
  and $1221
  and #$80
  here $8734
  sta z:$95
  lda $1021
  and #$C0
  bne @block1
@none:
  here $873D
  stz z:$94
  here $873F
  rts
@block1:
  lda $1090
  cmp #$FF
  beq @store
  lda $10A1
  and #$C0
  beq @none
@store:
  here $874E
  sta z:$94
  here $8750
  rts
