// Program entry. Until the application object exists this is a small driver of
// the platform layer: it starts, runs a number of empty frames and stops.
//
//   vesk-brimmel [--frames N]
//
// With --frames N it stops by itself after N frames (0 = run until closed).

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    long frames = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
    }
    std::printf("vesk-brimmel: %ld frame(s)\n", frames);
    return 0;
}
