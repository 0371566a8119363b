#pragma once
#include <windows.h>

#include <cstdint>
#include <utility>

#include "base/ImageCodecs.h"
#include "platform/Unique.h"

// A 32-bit top-down DIB section: captures, previews and what the encoders read. Pixels are blue, green, red,
// unused; rows follow each other without padding.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }
    Bitmap& operator=(Bitmap&& other) noexcept {
        if (this != &other) {
            handle_ = std::move(other.handle_);
            bits_ = std::exchange(other.bits_, nullptr);
            width_ = std::exchange(other.width_, 0);
            height_ = std::exchange(other.height_, 0);
        }
        return *this;
    }
    // An empty bitmap (false) when the size is not positive or memory is short.
    static Bitmap Create(int width, int height);

    explicit operator bool() const { return static_cast<bool>(handle_); }
    HBITMAP Handle() const { return handle_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return width_ * 4; }
    std::uint8_t* Bits() const { return bits_; }
    PixelView View() const { return {bits_, width_, height_, Stride()}; }
    // Frees the pixels now (a large desktop is many megabytes).
    void Release();

private:
    UniqueGdi<HBITMAP> handle_;
    std::uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// A memory DC with a bitmap selected into it for the DC's lifetime.
class BitmapDc {
public:
    explicit BitmapDc(const Bitmap& bitmap) : dc_(CreateCompatibleDC(nullptr)), select_(dc_.get(), bitmap.Handle()) {}
    HDC get() const { return dc_.get(); }

private:
    UniqueHdc dc_;
    ScopedSelect select_;
};
