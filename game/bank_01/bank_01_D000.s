; Guest code of $01:D000-$D7FF as far as it is reconstructed: the marker's
; sprite bytes ($D041, $D051, $D069), the dissolve with its shake ($D0BB),
; the object pair lookup ($D120, $D14E), the colour darkening step ($D226 and
; its three component steps), the staging buffer start ($D346), the VRAM
; write request ($D386) and the VRAM read by DMA ($D5B3).
; Bytes marked STAND-IN are not the game's and are never compared with the
; game image; the other entries of the window ($D0A5, $D2DF, $D603, $D6A9,
; $D6BD, $D6C4, $D6D1, $D6D6, $D6E1) are filler here and run in the
; interpreter.
.p816
.smart -
.segment "B01_D000"
.org $D000

.macro at addr
  .assert * <= addr, error, "listing overlaps the next routine"
  .res addr - *, $FF
.endmacro

.macro here addr
  .assert * = addr, error, "instruction off its address"
.endmacro

; ---- $D041: the marker's x bytes: A to the left column, A + 8 to the right.
at $D041
.a8
.i16
  sta $0C50
  sta $0C58
  clc
  adc #$08
  sta $0C54
  sta $0C5C
  rts

; ---- $D051: the marker's y bytes: A to the top row, A + 8 to the bottom.
  here $D051
  sta $0C51
  sta $0C55
  clc
  adc #$08
  sta $0C59
  sta $0C5D
  rts

; ---- $D069: the marker's tiles $44-$47 and the attribute $0D | [$1A54].
at $D069
  php
  rep #$30
.a16
  lda #$0144
  sta $0C52
  inc a
  sta $0C56
  inc a
  sta $0C5A
  inc a
  sta $0C5E
  sep #$20
  rep #$10
.a8
  lda #$0C
  ora $1A54
  tay
  ora $0C53
  sta $0C53
  tya
  ora $0C57
  sta $0C57
  tya
  ora $0C5B
  sta $0C5B
  tya
  ora $0C5F
  sta $0C5F
  plp
  rts
  here $D0A5

; ---- $D0BB: the dissolve: sixteen requests 3 with the word index stepped
; by 3, BG1 shaken by 4 on field map $6B, the scroll put back at the end.
at $D0BB
.a16
.i16
dissolve_D0BB:
  php
  rep #$30
  ldy #$0010
  stz $192B
  lda #$6B00
  sta $192D
  sty $192F
  stz $1931
  ldx $1900
  stx $1933
  sep #$20
.a8
  lda $0E91
  cmp #$6B
  bne :+
  ldx #$0004
  stx $1931
: jsr $8DF3
  here $D0E8
@pass:
  php
  rep #$30
.a16
  lda $1900
  clc
  adc $1931
  sta $1900
  lda $1931
  eor #$FFFF
  inc a
  sta $1931
  plp
.a8
  lda #$03
  sta $1A46
  jsr $8DF3
  lda $192B
  clc
  adc #$03
  and #$0F
  sta $192B
  dey
  bne @pass
  here $D116
  rep #$30
.a16
  lda $1933
  sta $1900
  plp
  rts
  here $D120

; ---- $D120: the records with keys 0 and 1: offsets, numbers and flags in
; $1935-$193B, both set to speed 2; carry set when both exist.
.a8
pair_D120:
  lda #$00
  jsr $B1EB
  bcc @done
  stx $1935
  sta $1937
  lda $1A72,x
  sta $1938
  jsr $D14E
  lda #$01
  jsr $B1EB
  bcc @done
  stx $1939
  sta $193B
  lda $1A72,x
  sta $1938
  jsr $D14E
  sec
@done:
  here $D14D
  rts

; ---- $D14E: speed 2 in the motion byte of the record at X.
  here $D14E
  lda $1A80,x
  and #$3F
  ora #$80
  sta $1A80,x
  rts
  here $D159

; ---- $D226: one step darker for the colour in $192B, into $192F.
at $D226
.a16
  php
  rep #$30
  lda $192B
  sta $192F
  beq :+
  jsr $D2AC
  jsr $D2B9
  jsr $D2CC
: plp
  rts
  here $D23C

; ---- $D2AC, $D2B9, $D2CC: one component each, lowered unless it is 0.
at $D2AC
  lda $192B
  and #$001F
  beq :+
  dec a
: sta $192F
  rts
  here $D2B9
  lda $192B
  and #$03E0
  beq :+
  sec
  sbc #$0020
: ora $192F
  sta $192F
  rts
  here $D2CC
  lda $192B
  and #$7C00
  beq :+
  sec
  sbc #$0400
: ora $192F
  sta $192F
  rts
  here $D2DF

; ---- $D346: the staging buffer's first byte 0 and the fill's registers;
; the rest runs in the interpreter from $D358.
at $D346
.a8
  phb
  lda #$00
  sta $7F2000
  ldx #$2000
  ldy #$2001
  lda #$02
  xba
  lda #$00
  here $D358
; STAND-IN from $D358: a fill of the buffer by block move, DB back, return.
  mvn #$7F, #$7F
  plb
  rts

; ---- $D386: request 4 for a VRAM write from $2000 of the bank in $192D,
; then the wait as a tail jump.
at $D386
.a8
  ldx $192B
  stx $1935
  lda $192D
  sta $1937
  ldx #$2000
  stx $1938
  ldx $1930
  stx $193A
  lda #$04
  sta $1A46
  jmp $8DF3
  here $D3A6

; ---- $D5B3: a VRAM read by DMA on channel 0 as the descriptor at $192B
; gives it.
at $D5B3
  lda #$80
  sta $2115
  ldx $192B
  stx $2116
  lda $213A
  lda #$81
  sta $4300
  lda #$39
  sta $4301
  lda $192D
  sta $4304
  ldx $192E
  stx $4302
  ldx $1930
  stx $4305
  lda #$01
  sta $420B
  rts
  here $D5E3
