; Guest code of $0C:8000-$87FF as far as it is reconstructed: the five-byte
; record load and its flag classification ($8013, $8071), the byte-pair step
; ($83CB), the two short dispatch-only entries ($849E, $87E9), the sixteen-byte
; CGRAM upload step ($8224) and the start of the bank $7F word table ($87ED,
; continued in bank_0C_8800.s).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B0C_8000"
.org $8000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $8013: record n of the five-byte table at $07:EE84; bytes 1-4 become
; flag states, then $00:9D6B runs with the pointer $03:A433 at DP $17-$19.
at $8013
.a8
.i16
record_8013:
  php
  phd
  pea $0000
  pld
  rep #$30
.a16
  phx
  and #$00FF
  sta $64
  asl a
  asl a
  adc $64
  tax
  sep #$20
.a8
  lda $64
  sta a:$00EF
  lda f:$07EE84,x
  sta a:$015F
  lda f:$07EE85,x
  here $8038
  jsr classify_8071
  sta a:$00B5
  lda f:$07EE86,x
  jsr classify_8071
  sta a:$00B2
  lda f:$07EE87,x
  jsr classify_8071
  sta a:$00B4
  lda f:$07EE88,x
  here $8056
  jsr classify_8071
  sta a:$00B3
  ldx #$A433
  stx $17
  lda #$03
  sta $19
  here $8065
  jsl $009D6B
  rep #$30
.a16
  lda $15
  plx
  pld
  plp
.a8
  here $8070
  rtl

; ---- $8071: 0 for no flag, 1 for a clear flag, 2 for a set one.
classify_8071:
  beq @done
  jsl $009776
  beq @clear
  lda #$02
  bra @done
@clear:
  lda #$01
@done:
  here $807F
  rts

; ---- $8224: sixteen bytes into CGRAM from Y by channel 0 (D = $4300),
; then Y and A advanced by 16 for the next call.
at $8224
.a8
cgram_8224:
  pha
  sta $2121
  sty $02
  ldx #$0010
  stx $05
  lda #$01
  sta $420B
  rep #$30
.a16
  tya
  adc #$0010
  tay
  sep #$20
.a8
  pla
  adc #$10
  here $8240
  rts

; ---- $83CB: a byte pair at DB:A stepped by the byte at $0200 in the
; directions the code word at $0161 selects (second byte first).
at $83CB
.a16
step_83CB:
  phx
  tax
  sep #$20
.a8
  ldy $0161
  cpy #$00B8
  beq @sub2
  cpy #$0089
  bcs @second_up
  sec
@sub2:
  here $83DD
  lda a:$0001,x
  sbc $0200
  sta a:$0001,x
  bra @first
@second_up:
  cpy #$0098
  bcc @first
  cpy #$00A9
  bcs @first
  here $83F2
  lda a:$0001,x
  adc $0200
  sta a:$0001,x
@first:
  here $83FB
  cpy #$0088
  bcc @first_down
  cpy #$0099
  bcs @first_down
  here $8405
  lda a:$0000,x
  adc $0200
  sta a:$0000,x
  bra @done
@first_down:
  cpy #$00A8
  bcc @done
  here $8415
  lda a:$0000,x
  sbc $0200
  sta a:$0000,x
@done:
  here $841E
  txy
  plx
  rts

; ---- $849E: Y to $0210, then the rest from $84A4 in the interpreter.
at $849E
short_849E:
  sty $0210
  ldy #$85B3
  here $84A4
; STAND-IN remainder: a no-op the generator does not translate, then return.
  .byte $42, $00
  rts

; ---- $87E9: clear $0111.
at $87E9
short_87E9:
  stz $0111
  rts

; ---- $87ED: $4000 into $7F:001E-$7F:00DD, then the divider ramp (the rest
; is in bank_0C_8800.s).
  here $87ED
table_87ED:
  rep #$30
.a16
  pea $0C7F
  plb
  ldx #$4000
  ldy #$001E
  lda #$00C0
  here $87FC
  jsl $009994
