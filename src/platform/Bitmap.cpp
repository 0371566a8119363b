#include "platform/Bitmap.h"

Bitmap Bitmap::Create(int width, int height) {
    Bitmap bitmap;
    if (width <= 0 || height <= 0)
        return bitmap;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap.handle_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap.handle_)
        return bitmap;
    bitmap.bits_ = static_cast<std::uint8_t*>(bits);
    bitmap.width_ = width;
    bitmap.height_ = height;
    return bitmap;
}

void Bitmap::Release() {
    handle_.reset();
    bits_ = nullptr;
    width_ = height_ = 0;
}
