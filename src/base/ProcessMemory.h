#pragma once
// How the C library gives this process its memory, set once at the start.

namespace vorda {

// A block of a megabyte or more is mapped on its own, always: growing it then moves its pages
// instead of copying what it holds, and a long list's row headers (which grow by a slice of rows
// at a time, in the window's turns) never stop the window for a copy of all the rows before. By
// default the C library raises that threshold after each large block it frees, up to 32 MB, and
// from then on grows such blocks in its heap by copying them.
void KeepLargeBlocksMapped();

// Every thread takes its memory from the C library's one pool. By default each reading thread
// gets a pool of its own, which the library keeps for the threads after it: what a window's read
// left free there stayed the process's, and the next window's reading thread, given another
// pool, took fresh pages. A year's sales list opened again kept 400, 670, then 910 MB. In one
// pool every read takes the pages the reads before let go. (Giving the free pages back to the
// system instead, with malloc_trim after a window closed, stopped the next window's thread for
// 0.2-0.5 s while the pools were swept.) Set before any thread is started.
void KeepOneMemoryPool();

} // namespace vorda
