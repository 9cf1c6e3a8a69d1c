#pragma once
// How the C library gives this process its memory, set once at the start.

namespace vorda {

// A block of a megabyte or more is mapped on its own, always: growing it then moves its pages
// instead of copying what it holds, and a long list's row headers (which grow by a slice of rows
// at a time, in the window's turns) never stop the window for a copy of all the rows before. By
// default the C library raises that threshold after each large block it frees, up to 32 MB, and
// from then on grows such blocks in its heap by copying them.
void KeepLargeBlocksMapped();

} // namespace vorda
