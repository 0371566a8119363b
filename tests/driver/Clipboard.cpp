#include "TestDriver.h"

#include <cstring>

namespace testdriver {

namespace {

// The clipboard is one lock for the whole session: another process (the program under test, Wine's X11 bridge) may
// hold it for a moment, so opening retries until the deadline.
class ClipboardSession {
public:
    explicit ClipboardSession(DWORD timeoutMs)
        : open_(WaitFor([] { return OpenClipboard(nullptr) != FALSE; }, timeoutMs)) {}
    ~ClipboardSession() {
        if (open_) {
            CloseClipboard();
        }
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

    bool IsOpen() const { return open_; }

private:
    bool open_;
};

class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL memory) : memory_(memory), data_(memory ? GlobalLock(memory) : nullptr) {}
    ~GlobalLockGuard() {
        if (data_ != nullptr) {
            GlobalUnlock(memory_);
        }
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

    const void* Data() const { return data_; }
    size_t Size() const { return data_ ? GlobalSize(memory_) : 0; }

private:
    HGLOBAL memory_;
    void* data_;
};

// One colour channel of a BI_BITFIELDS pixel, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;

    std::uint32_t Extract(std::uint32_t pixel) const {
        if (mask == 0) {
            return 0;
        }
        int shift = 0;
        while (((mask >> shift) & 1u) == 0) {
            ++shift;
        }
        const std::uint32_t max = mask >> shift;
        const std::uint32_t value = (pixel & mask) >> shift;
        return max == 0xFF ? value : (value * 255u + max / 2) / max;
    }
};

std::uint32_t ReadU32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

std::optional<Bitmap> DecodePackedDib(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    BITMAPINFOHEADER h;
    if (data == nullptr || size < sizeof h) {
        return std::nullopt;
    }
    std::memcpy(&h, bytes, sizeof h);
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (h.biSize < sizeof h || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
        (h.biBitCount != 24 && h.biBitCount != 32) || (h.biCompression != BI_RGB && !bitfields) ||
        (bitfields && h.biBitCount != 32)) {
        return std::nullopt;
    }

    size_t offset = h.biSize;
    Channel red{0x00FF0000}, green{0x0000FF00}, blue{0x000000FF};
    if (bitfields) {
        // A plain BITMAPINFOHEADER is followed by the three masks; the V4 and V5 headers carry them inside.
        const size_t masksAt = h.biSize == sizeof h ? offset : sizeof h;
        if (masksAt + 12 > size) {
            return std::nullopt;
        }
        red.mask = ReadU32(bytes + masksAt);
        green.mask = ReadU32(bytes + masksAt + 4);
        blue.mask = ReadU32(bytes + masksAt + 8);
        if (h.biSize == sizeof h) {
            offset += 12;
        }
    }
    offset += static_cast<size_t>(h.biClrUsed) * sizeof(RGBQUAD);

    Bitmap bitmap;
    bitmap.width = h.biWidth;
    const bool topDown = h.biHeight < 0;
    bitmap.height = topDown ? -h.biHeight : h.biHeight;
    const size_t stride = (static_cast<size_t>(bitmap.width) * h.biBitCount + 31) / 32 * 4;
    if (offset > size || (size - offset) / stride < static_cast<size_t>(bitmap.height)) {
        return std::nullopt;
    }
    bitmap.pixels.resize(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        const int sourceRow = topDown ? y : bitmap.height - 1 - y;
        const unsigned char* row = bytes + offset + static_cast<size_t>(sourceRow) * stride;
        for (int x = 0; x < bitmap.width; ++x) {
            std::uint32_t rgb;
            if (h.biBitCount == 24) {
                const unsigned char* p = row + static_cast<size_t>(x) * 3;
                rgb = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            } else {
                const std::uint32_t p = ReadU32(row + static_cast<size_t>(x) * 4);
                rgb = (red.Extract(p) << 16) | (green.Extract(p) << 8) | blue.Extract(p);
            }
            bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + static_cast<size_t>(x)] = rgb;
        }
    }
    return bitmap;
}

std::optional<std::wstring> ReadClipboardText(DWORD timeoutMs) {
    // Looked at before it is opened: polling a clipboard the program is about to fill must not hold it open
    // while the program tries to.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        return std::nullopt;
    }
    ClipboardSession session(timeoutMs);
    if (!session.IsOpen() || !IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        return std::nullopt;
    }
    GlobalLockGuard lock(GetClipboardData(CF_UNICODETEXT));
    if (lock.Data() == nullptr) {
        return std::nullopt;
    }
    const auto* text = static_cast<const wchar_t*>(lock.Data());
    return std::wstring(text, wcsnlen(text, lock.Size() / sizeof(wchar_t)));
}

std::optional<Bitmap> ReadClipboardBitmap(DWORD timeoutMs) {
    // Looked at before it is opened, as the text is.
    if (!IsClipboardFormatAvailable(CF_DIB)) {
        return std::nullopt;
    }
    ClipboardSession session(timeoutMs);
    if (!session.IsOpen() || !IsClipboardFormatAvailable(CF_DIB)) {
        return std::nullopt;
    }
    GlobalLockGuard lock(GetClipboardData(CF_DIB));
    return DecodePackedDib(lock.Data(), lock.Size());
}

bool SetClipboardText(const std::wstring& text, DWORD timeoutMs) {
    ClipboardSession session(timeoutMs);
    if (!session.IsOpen() || !EmptyClipboard()) {
        return false;
    }
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        return false;
    }
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, text.c_str(), bytes);
        GlobalUnlock(memory);
        // On success the clipboard owns the memory.
        if (SetClipboardData(CF_UNICODETEXT, memory) != nullptr) {
            return true;
        }
    }
    GlobalFree(memory);
    return false;
}

bool SetClipboardDib(const std::vector<std::uint8_t>& dib, DWORD timeoutMs) {
    ClipboardSession session(timeoutMs);
    if (!session.IsOpen() || !EmptyClipboard() || dib.empty())
        return false;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (memory == nullptr)
        return false;
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, dib.data(), dib.size());
        GlobalUnlock(memory);
        if (SetClipboardData(CF_DIB, memory) != nullptr)
            return true;
    }
    GlobalFree(memory);
    return false;
}

bool EmptyClipboardContents(DWORD timeoutMs) {
    ClipboardSession session(timeoutMs);
    return session.IsOpen() && EmptyClipboard();
}

bool ClipboardHasFormat(UINT format) {
    return IsClipboardFormatAvailable(format) != FALSE;
}

} // namespace testdriver
