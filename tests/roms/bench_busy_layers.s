; The field benchmark image: busy layers.
BUSY = 1
LAYERS = 1
SOUND = 1
.include "bench_field.inc"
