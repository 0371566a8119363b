#include "settings/SystemRandom.h"

#include <windows.h>
#include <bcrypt.h>

#include "settings/UserIdentity.h"

namespace {
// RtlGenRandom, exported by advapi32 under this name; the fall-back where BCryptGenRandom is refused.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

std::uint32_t NextRandomWord() {
    std::uint32_t word = 0;
    if (BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&word), sizeof word, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return word;
    if (SystemFunction036(&word, sizeof word))
        return word;
    // Neither generator answers: nothing that could be guessed is handed out as a key.
    ExitProcess(1);
}
} // namespace

std::uint32_t NextRandomKey() {
    return DrawRandomKey(&NextRandomWord);
}
