// Preloaded into a program under test: at its exit, copies the program's /proc/self/maps to the
// file named by VELMOR_MAPS_OUT, so a test can see every library the run mapped.
#include <cstdio>
#include <cstdlib>

__attribute__((destructor)) static void copyMapsAtExit()
{
    const char *out = std::getenv("VELMOR_MAPS_OUT");
    if (!out || !*out)
        return;
    FILE *in = std::fopen("/proc/self/maps", "r");
    if (!in)
        return;
    if (FILE *to = std::fopen(out, "w")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            std::fwrite(buffer, 1, n, to);
        std::fclose(to);
    }
    std::fclose(in);
}
