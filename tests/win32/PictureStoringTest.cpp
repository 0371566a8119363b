// Writing a picture into its folder, on the GUI thread of a program that must keep answering meanwhile.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/ImageDecoding.h"
#include "capture/ScreenCropper.h"
#include "platform/Bitmap.h"
#include "platform/Files.h"

namespace {
TScreenCroper* storingOverlay = nullptr;
int ticksWhileStoring = 0;

void CALLBACK CountTickWhileStoring(HWND, UINT, UINT_PTR, DWORD) {
    if (!storingOverlay->IsStoring() || ticksWhileStoring++ > 0)
        return;
    PostQuitMessage(7); // the program begins to end while the picture is being written
}

std::wstring FreshFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"glimmet-storing-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}
} // namespace

// Noise does not compress: encoding it takes long enough that the timer's messages come while it runs. The picture
// is complete on disk and the quit is still there for the main loop.
TEST(PictureStoring, MessagesAreHandledWhileTheFileIsWrittenAndAQuitMeanwhileLosesNothing) {
    const std::wstring folder = FreshFolder();
    TScreenCroper overlay(folder);
    Bitmap picture = Bitmap::Create(1920, 1080);
    ASSERT_TRUE(picture);
    std::uint32_t state = 2463534242u;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            std::uint8_t* pixel = picture.Bits() + static_cast<size_t>(y) * picture.Stride() + x * 4;
            pixel[0] = static_cast<std::uint8_t>(state);
            pixel[1] = static_cast<std::uint8_t>(state >> 8);
            pixel[2] = static_cast<std::uint8_t>(state >> 16);
            pixel[3] = 255;
        }
    CaptureSettings settings;
    settings.destination = CaptureDestination::Upload;
    settings.format = ImageFormat::Png;
    settings.pngCompression = 9;

    storingOverlay = &overlay;
    ticksWhileStoring = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, &CountTickWhileStoring);
    ASSERT_NE(timer, 0u);
    const CaptureResult result = overlay.SavePictureToFile(picture, settings);
    KillTimer(nullptr, timer);
    EXPECT_FALSE(overlay.IsStoring());
    EXPECT_GE(ticksWhileStoring, 1);

    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);

    ASSERT_FALSE(result.path.empty());
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(result.path, 64u << 20);
    ASSERT_TRUE(bytes);
    const std::optional<RgbaImage> decoded = DecodeImage(bytes->data(), bytes->size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 1920);
    EXPECT_EQ(decoded->height, 1080);
    // Blue, green, red of the last pixel come back as red, green, blue.
    const std::uint8_t* last = picture.Bits() + static_cast<size_t>(1079) * picture.Stride() + 1919 * 4;
    const std::uint8_t* back = decoded->rgba.data() + decoded->rgba.size() - 4;
    EXPECT_EQ(back[0], last[2]);
    EXPECT_EQ(back[1], last[1]);
    EXPECT_EQ(back[2], last[0]);
    DeleteFileW(result.path.c_str());
    RemoveDirectoryW(folder.c_str());
}
