// The libFuzzer entry of scripts/fuzz.sh: runs the driver of the reader named
// by KORVAN_FUZZ_READER on every input libFuzzer makes.
#include "fuzz/fuzz_readers.h"

#include <cstdio>
#include <cstdlib>

namespace {

const FuzzReader* Reader = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* name = std::getenv("KORVAN_FUZZ_READER");
    Reader = name != nullptr ? FindFuzzReader(name) : nullptr;
    if (Reader == nullptr) {
        std::fprintf(stderr, "KORVAN_FUZZ_READER names no reader\n");
        std::exit(2);
    }
    SetUpFuzzProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader->run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
