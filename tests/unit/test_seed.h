#pragma once
// The seed of a test program's random choices: VELMORA_TEST_SEED when it is set (decimal, or
// hexadecimal with 0x), a fresh one otherwise. It is printed on first use, so a failing run
// can be repeated with the same choices; every later use in the process gets the same seed.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

inline unsigned TestSeed() {
    static const unsigned seed = [] {
        unsigned value = 0;
        const char* text = std::getenv("VELMORA_TEST_SEED");
        if (text != nullptr && *text != '\0') {
            char* end = nullptr;
            errno = 0;
            const unsigned long long parsed = std::strtoull(text, &end, 0);
            if (errno != 0 || *end != '\0' || text[0] == '-' || parsed > 0xFFFFFFFFull) {
                std::fprintf(stderr, "VELMORA_TEST_SEED=%s is no seed (0 to 4294967295)\n", text);
                std::exit(2);
            }
            value = static_cast<unsigned>(parsed);
        } else {
            value = std::random_device{}();
        }
        std::printf("test seed %u (VELMORA_TEST_SEED=%u repeats this run)\n", value, value);
        std::fflush(stdout);
        return value;
    }();
    return seed;
}
