; Guest code of $00:C800-$CFFF: the save-slot primitives (slot offset, data
; pointer bank, header image with its chained-carry checksum, header
; compare), the slot save, check and load routines up to their hand-overs,
; the set-up at $CB91, the slot record pointer $CF62 and the mask test $CFF1
; (its last bytes open bank_00_D000.s). A slot is 908 bytes at $70:n*908:
; "VH0!", the checksum, 451 data words. Bytes outside these routines are
; unknown here and left as filler; lines marked UNCONFIRMED are one of
; several encodings of the same length and effect; code marked STAND-IN only
; gives the interpreter something to run where the game's own code continues.
.p816
.smart -
.segment "B00_C800"
.org $C800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

; ---- $C92B: DP $0B = A = low word of (A & $FF) * 908, by $96B3 (D = 0).
at $C92B
.a16
.i16
  and #$00FF
  sta $98
  lda #$038C
  sta $9C
  jsl $0096B3
  lda $9E
  clc
  adc #$0000
  sta $0B
  rts
  .assert * = $C942, error, "slot offset"

; ---- $C942, $C94F: bank of the data pointer (DP $61) := $7F or $70.
  php
  sep #$20
  rep #$10
.a8
  pha
  lda #$7F
  sta $61
  pla
  plp
  rts
  .assert * = $C94F, error, "work-RAM bank"
  php
  sep #$20
  rep #$10
  pha
  lda #$70
  sta $61
  pla
  plp
  rts
  .assert * = $C95C, error, "save-RAM bank"

; ---- $C95C: header image DP $0E-$13: the signature and the chained-carry
; sum of the 451 words at the data pointer, which advances by 902.
.a16
header_C95C:
  pha
  phx
  lda #$4856
  sta $0E
  lda #$2130
  sta $10
  ldx #$01C3
  lda #$0000
  clc
@sum:
  adc [$5F]
  inc $5F
  inc $5F
  dex
  bne @sum
  sta $12
  plx
  pla
  rts
  .assert * = $C97D, error, "header image"

; ---- $C97D: compare the header image with the six bytes at the slot
; pointer; Z = 1 when all agree, DP $0B advanced past each matching word.
compare_C97D:
  ldx #$0000
@word:
  lda $0E, x
  cmp [$0B]
  bne @done
  inc $0B
  inc $0B
  inx
  inx
  cpx #$0006
  bne @word
@done:
  rts
  .assert * = $C992, error, "header compare"

; ---- $C992: header image of the save buffer $7F:3000 and the offset of
; slot A, then the registers for the rest.
  phb
  phx
  phy
  pha
  ldx #$3000          ; UNCONFIRMED: X or Y carries the buffer's offset
  stx $5F
  jsr $C942
  jsr $C95C
  jsr $C92B
  ldy $0B
  ldx #$000E
  lda #$0005
  .assert * = $C9AC, error, "slot save set-up"
; STAND-IN for the code at $C9AC (not translated): restore and return.
  jmp ($C9AF)
  .word $C9B1
  pla
  ply
  plx
  plb
  rts

; ---- $C9D3: save the registers, clear the mask word, then the registers
; for the rest.
at $C9D3
  php
  rep #$30
  phb
  pha
  phd
  phx
  phy
  pha
  stz $8E
  phb
  ldx #$1000
  ldy #$3000
  lda #$004F
  .assert * = $C9E8, error, "save set-up"
; STAND-IN for the code at $C9E8 (not translated): restore and return.
  jmp ($C9EB)
  .word $C9ED
  plb
  pla
  ply
  plx
  pld
  pla
  plb
  plp
  rts

; ---- $CA14: check slot A against its stored header; a match hands over
; with the registers for the load, a mismatch clears the slot's first
; signature word and returns with C = 1.
at $CA14
check_CA14:
  phx
  phy
  pha
  lda $01, s
  jsr $C92B
  clc
  adc #$0006
  sta $5F
  jsr $C94F
  jsr $C95C
  jsr $C97D
  bne @bad
  lda $01, s
  jsr $C92B
  clc
  adc #$0006
  tax
  ldy #$3000
  lda #$0385
  .assert * = $CA3D, error, "slot load set-up"
; STAND-IN for the code at $CA3D (not translated): restore, C = 0, return.
  jmp ($CA40)
  .word $CA42
  pla
  ply
  plx
  clc
  rts
at $CA54
@bad:
  lda $01, s
  jsr $C92B
  lda #$0000
  sta [$0B]
  sec
  pla
  ply
  plx
  rts
  .assert * = $CA63, error, "slot check"

; ---- $CA63: check the slots s, s + 3 and s + 6 in turn; the final return
; pulls the $CAB5 pushed first and goes on at $CAB6.
load_CA63:
  pea $CAB5
  php
  rep #$30
  phb
  pha
  phd
  phx
  phy
  pha
  stz $8E
  lda $01, s
  ldx #$0003
@try:
  jsr $CA14
  bcc @found
  adc #$0002
  dex
  bne @try
  pla
  lda #$FFFF
  bra @none
@found:
  ldx #$3000
  ldy #$1000
  lda #$004F
  .assert * = $CA90, error, "three-slot load set-up"
; STAND-IN for the code at $CA90 (not translated): restore and return.
  jmp ($CA93)
  .word $CA95
  pla
  jmp $981B
at $CAAC
@none:
  sta $64
  lda #$FFF0
  sta $8E
  jmp $981B
  .assert * = $CAB6, error, "three-slot load"
; STAND-IN for the code at $CAB6: return to the caller.
  rts

; ---- $CB91: 16-bit registers, DB saved, then the registers for the rest.
at $CB91
  rep #$30
  phb
  ldx #$CBBD
  ldy #$56D7
  lda #$0008
  .assert * = $CB9D, error, "set-up at $CB91"
; STAND-IN for the code at $CB9D (not translated): restore and return.
  jmp ($CBA0)
  .word $CBA2
  plb
  rts

; STAND-IN code at the interpreter-only dispatch row.
at $CBEC
  rts

; ---- $CF62: DB:$0107 + 2A := $CF85 + 6 * ((slot word $B4 - 1) & 3).
at $CF62
  pha
  jsr $C92B
  clc
  adc #$00B4
  tax
  lda f:$700000, x
  dec a
  and #$0003
  asl a
  sta $64
  asl a
  adc $64
  adc #$CF85
  tay
  pla
  asl a
  tax
  tya
  sta a:$0107, x
  rts
  .assert * = $CF85, error, "slot record pointer"

; ---- $CFF1: call $B912 when DB:$0015 has a bit outside the bits of $4030
; that DB:$008E also has. M=1 X=0 at entry.
at $CFF1
  php
  rep #$30
  pha
  lda a:$008E
  and #$4030
  eor #$FFFF
  .byte $2D, $15      ; AND $0015: the operand's high byte opens bank_00_D000.s
  .assert * = $D000, error, "mask test"
