; Guest code of $01:D800-$DFFF as far as it is reconstructed: the cell steps
; of four records ($D96D, $D987), the $0505 request wrapper ($D98F), the two
; fixed VRAM transfer requests ($DF65, $DF72) and the figure at a map block
; ($DF92, $DFCC; DFCC's bytes from $E000 on are in bank_01_E000.s).
; The other entries of the window ($D82D, $D8B5, $D91B, $D995, $D9A5, $DA22,
; $DA7D, $DC25, $DC3B) are filler here and run in the interpreter.
.p816
.smart -
.segment "B01_D800"
.org $D800

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $D96D: direction 2 and a cell step for the records at the offsets in
; $1935, $1939, $193D and $1941; the last one falls into $D987.
at $D96D
.a8
.i16
  lda #$02
  sta $192B
  ldx $1935
  jsr $D987
  ldx $1939
  jsr $D987
  ldx $193D
  jsr $D987
  ldx $1941
; ---- $D987: flags $92 (moving in direction 2, active), then the cell step.
  here $D987
  lda #$92
  sta $1A72,x
  jmp $CC82

; ---- $D98F: request $0B through $BAAD.
  here $D98F
  lda #$0B
  jsr $BAAD
  rts
  here $D995

; ---- $DF65, $DF72: request 4 for $0380 bytes to VRAM $6700 from $7F:C908
; or $7F:CA48, and the wait.
at $DF65
request_DF65:
  lda #$7F
  sta $1937
  ldx #$C908
  stx $1938
  bra @tail
  here $DF72
  lda #$7F
  sta $1937
  ldx #$CA48
  stx $1938
@tail:
  here $DF7D
  ldx #$6700
  stx $1935
  ldx #$0380
  stx $193A
  lda #$04
  sta $1A46
  jsr $8DF3
  rts

; ---- $DF92: sprites 52-55 (and through $E372 28-31) at the pixel place of
; the cell in $1935/$1936.
  here $DF92
  lda #$03
  sta $1926
  jsr $DFCC
  lda $1936
  clc
  adc #$08
  sta $1936
  jsr $E28B
  php
  rep #$30
.a16
  lda $1935
  sta $0CD0
  clc
  adc #$0008
  sta $0CD4
  clc
  adc #$0800
  sta $0CDC
  lda $1935
  clc
  adc #$0800
  sta $0CD8
  plp
.a8
  jsr $E372
  rts

; ---- $DFCC: the cell in $1935/$1936 as a pixel pair from field_pos and
; origin_pixel_pos; the row half goes on in bank_01_E000.s.
  here $DFCC
pixel_DFCC:
  lda $1935
  sec
  sbc $0E89
  bmi @col_neg
  asl a
  asl a
  asl a
  asl a
  clc
  adc $199D
  sta $1935
  bra @row
@col_neg:
  here $DFE2
  lda $0E89
  sec
  sbc $1935
  asl a
  asl a
  asl a
  asl a
  sta $1935
  lda $199D
  sec
  sbc $1935
  sta $1935
@row:
  here $DFFA
  lda $1936
  sec
  ; SBC $0E8A: its last byte is the first of the $E000 window.
  .byte $ED, $8A
  here $E000
