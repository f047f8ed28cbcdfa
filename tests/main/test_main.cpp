// The main of every test executable: headless drivers unless the caller chose
// others, then GoogleTest. Environment set here reaches every test however it
// is started (ctest, the executable by hand, a debugger).

#include <cstdlib>

#include <gtest/gtest.h>

extern "C" const char* __asan_default_options() { return "detect_leaks=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
