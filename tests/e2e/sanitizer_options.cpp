// Under the sanitizers, the drawing tests run without the leak checker: Mesa's GL driver keeps a few
// allocations until it is unloaded at exit, and they show as leaks from an unknown module. Our own code's
// leaks are checked by the other suites, which draw nothing.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
