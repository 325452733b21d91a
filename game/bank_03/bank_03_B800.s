; STAND-IN data: the string table at $03:BA35 (length-prefixed strings).
; The game's own table comes from the user's image; these entries only give
; the decoder's walk something to read in tests of the generated code.
.p816
.segment "B03_B800"
.org $B800
  .res $BA35 - *, $FF
  .byte 3, $41, $42, $43
  .byte 5, $44, $45, $46, $47, $48
  .byte 2, $49, $4A
