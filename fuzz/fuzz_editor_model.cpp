// The editor model against the plain-string reference, operations chosen by the input bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/support/ModelReference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the code page.
    std::size_t pos = 1;
    ModelReference driver(data[0] % 2 ? CodePage::Utf8 : CodePage::Gbk,
                          [&] { return pos < size ? std::uint32_t{data[pos++]} : 0u; });
    while (pos < size) {
        const std::string difference = driver.Step();
        if (!difference.empty()) {
            std::fprintf(stderr, "model and reference disagree: %s\n", difference.c_str());
            std::abort();
        }
    }
    return 0;
}
