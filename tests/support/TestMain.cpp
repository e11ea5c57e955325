#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZUMBRA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUMBRA_TEST_ASAN 1
#endif
#endif

#ifdef ZUMBRA_TEST_ASAN
// Mesa keeps thread-local data in libraries it loads at run time. To find such a block the sanitizer
// guesses where it begins, and when the block happens to start 16 bytes into a page the guess reads
// an allocator header as the block's bounds: the leak check at exit then scans a wild range and
// dies ("Tracer caught signal 11"), whether the test passed or not. Without that hook the blocks
// are plain heap allocations of the dynamic loader, which the leak check still scans.
// Set in ASAN_OPTIONS, intercept_tls_get_addr overrides this.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
