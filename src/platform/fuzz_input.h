// The fuzzer's bytes read one at a time; past the end every byte reads as 0, so a target
// never runs off its input.
#pragma once

#include <cstddef>
#include <cstdint>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool empty() const { return at >= size; }
    uint8_t next() { return at < size ? data[at++] : 0; }

private:
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};
