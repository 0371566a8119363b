#include "platform/TextFit.h"

#include <vector>

#include "platform/FitLayout.h"

std::wstring FitWithEllipsis(HDC dc, const std::wstring& text, int width) {
    if (text.empty())
        return text;
    std::vector<int> extents(text.size());
    SIZE whole{};
    if (!GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), 0, nullptr, extents.data(), &whole))
        return text;
    static const std::wstring kEllipsis = L"\u2026";
    SIZE ellipsis{};
    GetTextExtentPoint32W(dc, kEllipsis.c_str(), 1, &ellipsis);
    const size_t kept = fit::LettersBeforeEllipsis(extents, width, ellipsis.cx);
    if (kept == text.size())
        return text;
    // A cut after a space would leave the ellipsis standing apart.
    size_t end = kept;
    while (end > 0 && text[end - 1] == L' ')
        --end;
    return text.substr(0, end) + kEllipsis;
}
