#pragma once
// How the C library gives this process its memory, set once at the start, and given back.

namespace vorda {

// A block of a megabyte or more is mapped on its own, always: growing it then moves its pages
// instead of copying what it holds, and a long list's row headers (which grow by a slice of rows
// at a time, in the window's turns) never stop the window for a copy of all the rows before. By
// default the C library raises that threshold after each large block it frees, up to 32 MB, and
// from then on grows such blocks in its heap by copying them.
void KeepLargeBlocksMapped();

// Gives the memory the C library holds free back to the system, beside the window's thread,
// after the caller's turn of the events (a window that closes: once it is gone). A window that
// read a year's lines leaves hundreds of megabytes free when it closes, much of it in the pools
// the library keeps for each reading thread; the library trims only the free end of a pool, and
// a window opened again reads into fresh pages while the old ones stay the process's. Asked
// several times in one turn, it runs once.
void GiveBackFreeMemorySoon();

} // namespace vorda
