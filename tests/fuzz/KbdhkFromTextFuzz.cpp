// A hotkey's stored text (a registry value anyone can edit) read with FromText: whatever it holds, writing the keys
// back with ToText and reading that again gives the same keys and character, and the written text is stable.
// Input: UTF-16LE code units, so every unit value reaches the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "hotkeys/Kbdhk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    for (std::size_t i = 0; i < size; i += 2)
        text += static_cast<wchar_t>(data[i] | (i + 1 < size ? data[i + 1] << 8 : 0));

    KBDHK read;
    read.FromText(text);
    FUZZ_CHECK(read.characterKey != 0);
    const std::wstring written = read.ToText(true);

    KBDHK reread;
    reread.FromText(written);
    FUZZ_CHECK(reread.keys == read.keys);
    FUZZ_CHECK(reread.characterKey == read.characterKey);
    FUZZ_CHECK(reread.Matches(read, true) && reread.Matches(read, false));
    FUZZ_CHECK(reread.ToText(true) == written);
    // Reading replaces everything: a second read of the same text over other keys gives the same result.
    KBDHK over(L'Q');
    over.keys.fill(true);
    over.FromText(text);
    FUZZ_CHECK(over.keys == read.keys && over.characterKey == read.characterKey);
    return 0;
}
