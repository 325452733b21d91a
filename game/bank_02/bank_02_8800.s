; Guest code of $02:8800-$8FFF as far as it is reconstructed: the random
; clearing of record flag bits ($88E0), the record lookup by identifier and
; category ($8AE0 with $8B0F), the nibble unpacking of packed record fields
; ($8BA5, with its subroutines $8BE8 and $8BE9), the slot set selection
; ($8C06 with $8D37), the replacement slot search ($8EC0), and the direct-page
; record selectors ($8F22 by $048B, $8F2F by $048D) with the start of their
; table of record bases.
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image.
.p816
.smart -
.segment "B02_8800"
.org $8800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

.a8
.i16

; STAND-IN: the routines of the interpreter-only rows $8835, $883D and
; $886B, each a bare return.
at $8835
  rts
at $883D
  rts
at $886B
  rts

; ---- $88E0: for the record that $8F22 selects, the bits $20, $10 and $08
; of its byte $21, each set one cleared when a draw below 101 ($00:9783) is
; under its threshold (20, 30, 40); the caller's D given back.
.macro flag_draw mask, threshold, next
  lda z:$21
  and #mask
  beq next
  lda #$65
  sta a:$00A8
  jsl $009783
  lda a:$00A9
  cmp #threshold
  bcs next
  lda #mask
  trb z:$21
.endmacro

at $88E0
flags_88E0:
  sep #$20
  rep #$10
  here $88E4
  phd
  here $88E5
  jsr select_8F22
  here $88E8
  flag_draw $20, $14, @second
@second:
  here $8902
  flag_draw $10, $1E, @third
@third:
  here $891C
  flag_draw $08, $28, @done
@done:
  here $8936
  pld
  rts

; STAND-IN: the routines of the interpreter-only rows $8938 and $8A43.
  here $8938
  rts
at $8A43
  rts

; ---- $8AE0: the far entry from bank $00. The identifier at $043A picks its
; range's category code (thresholds at $8B06, codes at $8B0A) into $0438,
; then $8B0F looks the record up; the caller's P, DB and D come back.
at $8AE0
lookup_8AE0:
  php
  phb
  phd
  here $8AE3
  phk
  plb
  pea $0400
  pld
  here $8AE9
  sep #$20
  rep #$10
  ldx #$0000
  lda z:$3A
@range:
  here $8AF2
  cmp $8B06,x
  bcc @found
  inx
  bra @range
@found:
  here $8AFA
  lda $8B0A,x
  sta z:$38
  here $8AFF
  jsr record_8B0F
  here $8B02
  pld
  plb
  plp
  here $8B05
  rtl

; STAND-IN: the range thresholds and, four bytes on, the category codes of
; the ranges (game data).
  here $8B06
  .byte $30, $60, $90, $FF
  here $8B0A
  .byte $00, $10, $20, $40, $30

; ---- $8B0F: the record of identifier [$043A] in category k = [$0438] >> 4:
; base [$8BF2 + 2k] + size [$8BFC + k] x (id - first [$8C01 + k]) by the
; hardware multiplier. Its first word goes to $04DB; code $40 unpacks the
; three bytes after it ($8BAB on), the others go on at $8B63.
  here $8B0F
record_8B0F:
  pea $0400
  pld
  sep #$20
  rep #$10
  here $8B17
  lda #$00
  xba
  lda z:$38
  lsr a
  lsr a
  lsr a
  lsr a
  tax
  here $8B21
  lda $8BFC,x
  here $8B24
  sta $4202
  sec
  lda z:$3A
  sbc $8C01,x
  here $8B2D
  sta $4203
  here $8B30
  rep #$30
.a16
  txa
  asl a
  tax
  lda $8BF2,x
  clc
  here $8B39
  adc $4216
  tax
  here $8B3D
  sep #$20
.a8
  rep #$10
  lda z:$38
  cmp #$30
  beq @rest
  here $8B47
  rep #$30
.a16
  lda a:$0000,x
  sta z:$DB
  sep #$20
.a8
  rep #$10
  inx
  inx
  lda z:$38
  cmp #$40
  here $8B58
  beq unpack_shared
@rest:
  here $8B5A
  rep #$30
.a16
  phb
  ldy #$04DD
  lda #$0003
  here $8B63
; STAND-IN: the rest of the record copy, handed over at a PER (which the
; generator does not translate): its word and the pushed DB pulled, then the
; return with M = 1, X = 0.
  per @back
@back:
  pla
  plb
  sep #$20
.a8
  rep #$10
  rts

; ---- $8BA5: unless A is $20, the bytes after X spread into the nibble
; cells $E3-$E9 of the direct page: byte 0 always, bytes 1 and 2 for the
; category code $40 in dp $38.
at $8BA5
unpack_8BA5:
  cmp #$20
  bne @start
  here $8BA9
  rts
@start:
  inx
  here $8BAB
unpack_shared:
  sep #$20
  rep #$10
  here $8BAF
  jsr nibble_8BE9
  sta z:$E5
  xba
  and #$F0
  lsr a
  lsr a
  lsr a
  lsr a
  sta z:$E4
  here $8BBD
  lda a:$0000,x
  lsr a
  lsr a
  sta z:$E3
  lda z:$38
  cmp #$40
  beq @more
  here $8BCA
  rts
@more:
  here $8BCB
  jsr nibble_8BE8
  sta z:$E7
  xba
  and #$F0
  lsr a
  lsr a
  lsr a
  lsr a
  sta z:$E6
  here $8BD9
  jsr nibble_8BE8
  sta z:$E9
  xba
  and #$F0
  lsr a
  lsr a
  lsr a
  lsr a
  sta z:$E8
  here $8BE7
  rts

; ---- $8BE8: the next byte; $8BE9: the byte at X in B and its low nibble in
; A's low byte.
nibble_8BE8:
  inx
  here $8BE9
nibble_8BE9:
  lda a:$0000,x
  here $8BEC
  pha
  xba
  pla
  and #$0F
  here $8BF1
  rts

; STAND-IN: the category tables (game data): the first record's address
; (words), the record size and the first identifier of categories 0-4.
  here $8BF2
  .word $A000, $A400, $A800, $B000, $B800
  here $8BFC
  .byte $04, $08, $10, $06, $05
  here $8C01
  .byte $00, $30, $60, $C0, $90

; ---- $8C06: a draw below 101 ($00:9783) picks set [$CE12 + 3g + j] for the
; requested group g = [$0513] (j: 0 below $22, 1 below $44, else 2); the set
; [$0515] at $CA6A + 4s is laid out into $04AC-$04B4 and $0A00-$0A0C, and
; each of its three slot bytes goes to $8D37. D = $0400 from here on.
.macro choice
  lda #$00
  xba
  lda a:$00A9
  cmp #$22
  bcc :+
  sec
  sbc #$22
  inx
: cmp #$22
  bcc :+
  sec
  sbc #$22
  inx
:
.endmacro

.macro counted cell
  lda z:cell
  inc a
  beq :+
  inc z:$B3
:
.endmacro

at $8C06
sets_8C06:
  pea $0400
  pld
  here $8C0A
  sep #$20
  rep #$10
  lda #$65
  sta a:$00A8
  here $8C13
  jsl $009783
  here $8C17
  lda #$00
  xba
  lda $0513
  cmp #$FF
  bne @group
  jmp @chosen
@group:
  here $8C24
  rep #$30
.a16
  pha
  asl a
  clc
  adc $01,s
  tax
  pla
  here $8C2D
  sep #$20
.a8
  rep #$10
  cmp #$14
  bcs @upper
  here $8C35
  choice
  bra @store
@upper:
  here $8C4D
  choice
@store:
  here $8C63
  lda $CE12,x
  sta $0515
  lda #$FF
  sta $0513
@chosen:
  here $8C6E
  jmp @layout

; STAND-IN: $8C71-$8CC7, which the jump at $8C6E passes over.
at $8CC8
@layout:
  lda #$00
  xba
  lda $0515
  here $8CCE
  rep #$30
.a16
  asl a
  asl a
  here $8CD2
  sep #$20
.a8
  rep #$10
  tax
  ldy #$0000
@slot:
  lda $CA6A,x
  pha
  cmp #$FF
  beq @keep
  and #$7F
@keep:
  sta $04AC,y
  sta $0A02,y
  pla
  and #$80
  sta $04B0,y
  sta $0A0A,y
  inx
  iny
  tya
  cmp #$03
  bne @slot
  lda $CA6A,x
  sta z:$AF
  and #$30
  sta $0A01
  here $8D04
  stz z:$B3
  counted $AC
  counted $AD
  counted $AE
  lda z:$B3
  sta z:$B4
  sta $0A00
  ldx #$1100
  stx z:$92
  lda z:$AC
  here $8D29
  jsr record_8D37
  lda z:$AD
  here $8D2E
  jsr record_8D37
  lda z:$AE
  here $8D33
  jsr record_8D37
  here $8D36
  rts

; ---- $8D37: a slot byte $FF moves the record pointer dp $92 on by $80;
; another begins the set-up of its record at [dp $92] + $60, which the
; interpreter goes on with from $8D60.
record_8D37:
  inc a
  bne @used
  rep #$30
.a16
  lda z:$92
  clc
  adc #$0080
  sta z:$92
  sep #$20
.a8
  rep #$10
  here $8D48
  rts
@used:
  dec a
  pha
  pha
  php
  rep #$30
.a16
  lda z:$92
  clc
  adc #$0060
  tax
  txy
  iny
  iny
  stz a:$0000,x
  lda #$001D
  phb
  here $8D60
; STAND-IN: the rest of the record set-up, handed over at a PER (which the
; generator does not translate): its word and the routine's pushes given
; back, the caller's P with them, then the return.
  per @rest
@rest:
  pla
  plb
  plp
.a8
  pla
  pla
  rts

; ---- $8EC0: a slot index in dp $39 whose record is not eligible (bit 6 or
; 7 of its field $21) is replaced by the first eligible slot of its group
; (0-1 or 2-4; field $10 = $FF passes a slot over); D = $0400 throughout.
at $8EC0
replace_8EC0:
  lda z:$39
  cmp #$80
  bcc @mode
  here $8EC6
  rts
@mode:
  lda z:$3A
  cmp #$11
  bne @side
  here $8ECD
  rts
@side:
  lda z:$DC
  and #$C0
  beq @current
  lda z:$8B
  cmp #$02
  bcs @current
  lda z:$39
  cmp #$02
  bcs @current
  here $8EE0
  rts
@current:
  lda z:$39
  sta z:$8D
  phd
  here $8EE6
  jsr select_8F2F
  lda z:$21
  pld
  and #$C0
  bne @group
  here $8EF0
  rts
@group:
  lda z:$39
  cmp #$02
  bcs @high
  ldx #$0100
  bra @range
@high:
  ldx #$0402
@range:
  here $8EFF
  stx z:$8D
@scan:
  here $8F01
  phd
  jsr select_8F2F
  lda z:$21
  xba
  lda z:$10
  pld
  inc a
  beq @next
  xba
  and #$C0
  bne @next
  here $8F13
  bra @found
@next:
  inc z:$8D
  lda z:$8E
  cmp z:$8D
  bcs @scan
@found:
  here $8F1D
  lda z:$8D
  sta z:$39
  here $8F21
  rts

; ---- $8F22, $8F2F: D := the record base that the slot in $048B ($8F22) or
; $048D ($8F2F) selects in the table at $8F4A; every other register kept.
  here $8F22
select_8F22:
  pha
  phx
  phy
  php
  sep #$20
  rep #$10
  lda $048B
  here $8F2D
  bra select_tail
  here $8F2F
select_8F2F:
  pha
  phx
  phy
  php
  sep #$20
  rep #$10
  lda $048D
select_tail:
  here $8F3A
  asl a
  rep #$20
.a16
  here $8F3D
  sep #$10
.i8
  tax
  here $8F40
  lda $8F4A,x
  pha
  pld
  here $8F45
  plp
.i16
  ply
  plx
  pla
.a8
  here $8F49
  rts

; STAND-IN: the record bases of the slots $00-$2E (game data; the table runs
; on to $9049), and bare returns for the interpreter-only rows $8FA8, $8FAE
; and $8FD4.
  here $8F4A
.repeat 47, i
  .word $0500 + $40 * i
.endrepeat
  here $8FA8
  rts
at $8FAE
  rts
at $8FD4
  rts
