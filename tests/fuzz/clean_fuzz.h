#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The fuzz target (clean_fuzz.cpp): cleans the file that an input describes and
// aborts with a message when the result is wrong.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The six bytes that open an input and choose its buffer sizes (1 to 5000) and the
// place of the character without a byte; the file's bytes follow them.
std::string FuzzInputHeader(std::size_t readBufferSize, std::size_t writeBufferSize, std::size_t unmappablePlace);
