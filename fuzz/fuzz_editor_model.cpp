// The editor model against the plain-string reference, operations chosen by the input bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/support/ModelReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t pos = 0;
    ModelReference driver([&] { return pos < size ? std::uint32_t{data[pos++]} : 0u; });
    while (pos < size) {
        const std::string difference = driver.Step();
        if (!difference.empty()) {
            std::fprintf(stderr, "model and reference disagree: %s\n", difference.c_str());
            std::abort();
        }
    }
    return 0;
}
