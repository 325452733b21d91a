; The field benchmark image: idle layers.
BUSY = 0
LAYERS = 1
SOUND = 1
.include "bench_field.inc"
