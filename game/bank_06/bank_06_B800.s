; Bank $06 $B800-$BFFF: STAND-IN data only, never compared with the game
; image: the tables that the map block stamp, the spot lookups and the
; re-stamp walk of $01:C589-$C839 read, with a few records of map $21. The
; tests write their own rows over them where a case needs it.
.p816
.smart -
.segment "B06_B800"
.org $B800

.macro at addr
  .assert * <= addr, error, "table overlaps the next one"
  .res addr - *, $FF
.endmacro

; STAND-IN: spot table a, records of 4 bytes (map key, position word, result
; byte), ended by the key $FF.
  .byte $21, $03, $04, $03
  .byte $21, $05, $06, $F1
  .byte $22, $03, $04, $07
  .byte $FF

; STAND-IN: the block lists of $F0 (empty) and $F1.
at $B8AD
  .byte $FF
at $B8B9
  .byte $03, $07, $FF

; STAND-IN: spot table b.
at $B8CD
  .byte $21, $03, $04, $44
  .byte $21, $08, $09, $F0
  .byte $FF

; STAND-IN: the record offset of each map block, from $BA0E.
at $B93A
  .word $0000, $0000, $0000, $0004, $0000, $0000, $0000, $0009

; STAND-IN: block records: column, row, size (width in bits 4-7, height in
; bits 0-3), then the cells row by row.
at $BA0E
  .byte $00, $00, $11, $10                ; block 0
  .byte $03, $02, $21, $33, $34           ; block 3
  .byte $01, $05, $12, $70, $71           ; block 7
  .byte $06, $01, $11, $5F                ; block $FF

; STAND-IN: block $FF's offset word.
at $BB38
  .word $000E
