#pragma once
// How the process's heap takes back the blocks it is given back, set once at start.

namespace vorda {

// The reports' grids hold one small block per cell: a search of 18,000 lines frees a quarter
// of a million of them and allocates as many again. glibc's heap keeps freed small blocks in
// "fast bins" and merges them only when a large block is asked for next (the engine's sort of
// the new result, say), touching each one a second time. Without fast bins they are merged as
// they are freed, while still in the cache: such a list fills again about a tenth faster.
// Elsewhere a no-op.
void TuneProcessHeap();

} // namespace vorda
