// Fontconfig keeps its parsed configuration and font caches for the life of the process; the leak
// checker sees them as lost at exit.  They are the library's, allocated once, and not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
