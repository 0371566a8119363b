#include "history/ImageId.h"

#include "base/Utf8.h"

#include <unordered_set>

namespace {
bool IsHighSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool KeptAsItself(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' || byte == '_';
}

// CON, PRN, AUX, NUL, COM0-COM9 and LPT0-LPT9 in any letter case: with any extension such a name opens a device,
// not a file.
bool IsReservedDeviceName(const std::wstring& name) {
    const std::wstring lower = LowerAscii(name);
    if (lower == L"con" || lower == L"prn" || lower == L"aux" || lower == L"nul")
        return true;
    return lower.size() == 4 && (lower.compare(0, 3, L"com") == 0 || lower.compare(0, 3, L"lpt") == 0) &&
           lower[3] >= L'0' && lower[3] <= L'9';
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}
} // namespace

bool IsAcceptableImageId(const std::wstring& imageId) {
    if (imageId.empty() || imageId == L"." || imageId == L".." || imageId.back() == L'.' || imageId.back() == L' ')
        return false;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < imageId.size(); ++i) {
        const wchar_t c = imageId[i];
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
        switch (c) {
        case L'\\':
        case L'/':
        case L':':
        case L'*':
        case L'?':
        case L'"':
        case L'<':
        case L'>':
        case L'|':
            return false;
        default:
            break;
        }
        // A pair counts as one character; a surrogate alone is no text (and has no UTF-8 of its own).
        if (IsHighSurrogate(c)) {
            if (sizeof(wchar_t) != 2 || i + 1 >= imageId.size() || !IsLowSurrogate(imageId[i + 1]))
                return false;
            ++i;
        } else if (IsLowSurrogate(c)) {
            return false;
        }
        ++characters;
    }
    return characters <= 128;
}

bool IsSafeImageId(const std::wstring& imageId) {
    if (imageId.empty() || imageId.size() > 64)
        return false;
    for (wchar_t c : imageId) {
        const bool safe =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
        if (!safe)
            return false;
    }
    return !IsReservedDeviceName(imageId);
}

std::wstring ImageIdFileStem(const std::wstring& imageId) {
    if (IsSafeImageId(imageId))
        return imageId;
    if (!IsAcceptableImageId(imageId))
        return {};
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring stem = L"~";
    for (char c : ToUtf8(imageId)) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (KeptAsItself(byte)) {
            stem += static_cast<wchar_t>(byte);
        } else {
            stem += L'~';
            stem += kHex[byte >> 4];
            stem += kHex[byte & 0xF];
        }
        if (stem.size() > kMaxImageIdFileStem)
            return {};
    }
    return stem;
}

std::optional<std::wstring> ImageIdFromFileStem(const std::wstring& stem) {
    if (IsSafeImageId(stem))
        return stem;
    if (stem.size() < 2 || stem[0] != L'~')
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 1; i < stem.size(); ++i) {
        const wchar_t c = stem[i];
        if (c == L'~') {
            if (i + 2 >= stem.size())
                return std::nullopt;
            const int high = HexValue(stem[i + 1]), low = HexValue(stem[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c < 0x80 && KeptAsItself(static_cast<unsigned char>(c))) {
            bytes += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    const std::wstring imageId = FromUtf8(bytes);
    // Only the one stem of each id counts: another spelling of the same bytes is no stem of ours.
    if (ImageIdFileStem(imageId) != stem)
        return std::nullopt;
    return imageId;
}

std::vector<std::wstring> FilesOfNoRecord(const std::vector<std::wstring>& files,
                                          const std::vector<std::wstring>& recordedStems) {
    // Two files a record: a set keeps a long history's start from comparing every file with every record.
    std::unordered_set<std::wstring> recorded;
    for (const std::wstring& stem : recordedStems)
        recorded.insert(LowerAscii(stem));
    std::vector<std::wstring> orphans;
    for (const std::wstring& file : files) {
        const std::size_t dot = file.rfind(L'.');
        if (!recorded.count(LowerAscii(file.substr(0, dot))))
            orphans.push_back(file);
    }
    return orphans;
}
