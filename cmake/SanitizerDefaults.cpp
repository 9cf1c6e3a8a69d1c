// The defaults of the sanitizers in a build with VORDA_SANITIZE (CMakeLists.txt links this file
// into every program of such a build). Options in ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS
// still override them for one run.

extern "C" {

// A report names where it happened, with the whole stack; a program that sets one off ends with
// an error (the build also makes every undefined-behaviour report fatal).
//
// No leak check at exit: Qt and fontconfig keep caches and singletons to the end, and the stacks
// of those thousands of blocks, unwound through libraries built without frame pointers, hold
// addresses in no library; LeakSanitizer looks each one up in the process's map afresh and had
// not done with one test program after twenty minutes.
__attribute__((used, visibility("default"))) const char *__asan_default_options()
{
    return "check_initialization_order=1:detect_leaks=0";
}

__attribute__((used, visibility("default"))) const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

} // extern "C"
