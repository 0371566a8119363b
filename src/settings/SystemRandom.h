#pragma once
#include <cstdint>

// A uniform integer from 0 to 2147483646 from the system's cryptographic generator (user ids, upload keys).
std::uint32_t NextRandomKey();
