// The overlay's storing operations: cutting out the selection, naming and writing the file, the clipboard.
#include "capture/ScreenCropper.h"

#include <cstring>

#include "base/ImageCodecs.h"
#include "base/Texts.h"
#include "capture/SavedFileName.h"
#include "platform/Clipboard.h"
#include "platform/Files.h"

namespace {
constexpr int kFileAttempts = 3;
constexpr int kClipboardAttempts = 5;

// The part of `source` under the selection, clipped to the picture; empty when nothing of it lies inside.
Bitmap CutOut(const Bitmap& source, const Selection& selection) {
    const int left = selection.left < 0 ? 0 : selection.left;
    const int top = selection.top < 0 ? 0 : selection.top;
    const int right = std::min(selection.left + selection.width, source.Width());
    const int bottom = std::min(selection.top + selection.height, source.Height());
    Bitmap part = Bitmap::Create(right - left, bottom - top);
    if (!part)
        return part;
    for (int y = 0; y < part.Height(); ++y)
        std::memcpy(part.Bits() + static_cast<size_t>(y) * part.Stride(),
                    source.Bits() + static_cast<size_t>(top + y) * source.Stride() + static_cast<size_t>(left) * 4,
                    static_cast<size_t>(part.Stride()));
    return part;
}
} // namespace

std::wstring TScreenCroper::SaveSelection() {
    Bitmap part;
    if (selection.width != 0 && selection.height != 0)
        part = CutOut(screenImage, selection);
    const Bitmap& picture = part ? part : screenImage;
    std::wstring path;
    if (saveLocation != 3) {
        path = SavePictureToFile(picture);
    } else if (!CopyBitmapToClipboard(picture)) {
        MessageBoxW(nullptr, ImageCopyFailedString.c_str(), ClipboardErrorCaptionString.c_str(),
                    MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    }
    return path;
}

std::wstring TScreenCroper::GetSaveFolder() const {
    switch (saveLocation) {
    case 0:
        return tempFolder + L"\\";
    case 1:
        return desktopPath + L"\\";
    case 2:
        return userDirectory + L"\\";
    default:
        return {};
    }
}

std::wstring TScreenCroper::MakeTimeStamp() const {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return FormatTimeStamp(
        LocalTimeParts{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds});
}

std::wstring TScreenCroper::SavePictureToFile(const Bitmap& picture) {
    const std::wstring stamp = MakeTimeStamp();
    const std::wstring folder = GetSaveFolder();
    if ((!folder.empty() && !DirectoryExists(folder)) || (saveLocation == 2 && userDirectory.empty())) {
        if (captureCallback)
            captureCallback(*this); // switches the destination to the desktop for good
    }
    const std::wstring name = GetSaveFolder() + SavedImagePrefixString + stamp + ExtensionOfFormat(saveExtension);
    if (saveExtension < 0 || saveExtension > 2)
        return name;

    EncodedImage bytes;
    for (int attempt = 0; attempt < kFileAttempts; ++attempt) {
        if (bytes.empty()) {
            if (saveExtension == 0)
                bytes = EncodeJpeg(picture.View(), jpegQuality);
            else if (saveExtension == 1)
                bytes = EncodePng(picture.View(), pngCompression);
            else
                bytes = EncodeBmp(picture.View());
        }
        if (!bytes.empty() && WriteWholeFile(name, bytes))
            return name;
    }
    return {};
}

bool TScreenCroper::CopyBitmapToClipboard(const Bitmap& bitmap) {
    const EncodedImage dib = EncodePackedDib24(bitmap.View());
    if (dib.empty())
        return false;
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt) {
        if (PlaceOnClipboard(CF_DIB, dib.data(), dib.size()))
            return true;
    }
    return false;
}
