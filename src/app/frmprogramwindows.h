#pragma once
// The windows of the program, registered in the window registry (ui/WindowRegistry.h).

namespace vorda {

// Registers every window of the program that exists; run once by the program entry.
void RegisterProgramWindows();

} // namespace vorda
