// CRC-32C (Castagnoli), the checksum of every page, slot and log record of
// the record files. Uses the processor's CRC instruction where it has one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace store {

// Checksum of n bytes, continuing from a previous value (0 to start).
std::uint32_t crc32c(const void* data, std::size_t n, std::uint32_t previous = 0);

}  // namespace store
