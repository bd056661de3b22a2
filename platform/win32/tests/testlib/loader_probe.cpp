// Exports for the library loading tests.
extern "C" __attribute__((visibility("default"))) int kvProbeAnswer() { return 42; }
