#include "capture/PictureStoring.h"

#include <algorithm>
#include <cstring>

#include "base/ImageCodecs.h"
#include "base/Texts.h"
#include "capture/DrawingLayer.h"
#include "capture/SavedFileName.h"
#include "platform/Clipboard.h"
#include "platform/Files.h"
#include "platform/MessagePump.h"
#include "platform/SystemError.h"

namespace {
constexpr int kFileAttempts = 3;

// The part of `source` under the selection, clipped to the picture; empty when nothing of it lies inside.
Bitmap CutOutPlain(const Bitmap& source, const Selection& selection) {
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

CaptureResult SaveSelection(const Bitmap& frozen, HDC frozenDc, const Selection& selection,
                            const std::vector<Shape>& shapes, const CaptureSettings& settings,
                            const PictureFolders& folders, bool& writing) {
    Bitmap part = CutOutSelection(frozen, selection, shapes);
    if (!part && !shapes.empty() && frozenDc) {
        PaintShapes(frozen, frozenDc, 0, 0, shapes, PixelRect{0, 0, frozen.Width(), frozen.Height()});
        GdiFlush();
    }
    return StorePicture(part ? part : frozen, settings, folders, writing);
}

Bitmap CutOutSelection(const Bitmap& frozen, const Selection& selection, const std::vector<Shape>& shapes) {
    if (selection.width == 0 || selection.height == 0)
        return {};
    return shapes.empty() ? CutOutPlain(frozen, selection)
                          : CutOutWithShapes(frozen, RectOfSelection(selection), shapes);
}

CaptureResult StorePicture(const Bitmap& picture, const CaptureSettings& settings, const PictureFolders& folders,
                           bool& writing) {
    if (settings.destination != CaptureDestination::Clipboard)
        return SavePictureToFile(picture, settings, folders, writing);
    if (!CopyBitmapToClipboard(picture))
        MessageBoxW(nullptr, WithClipboardHolder(ImageCopyFailedString).c_str(), ClipboardErrorCaptionString.c_str(),
                    MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
    return {};
}

std::wstring GetSaveFolder(const CaptureSettings& settings, const PictureFolders& folders) {
    switch (settings.destination) {
    case CaptureDestination::Upload:
        return folders.temp + L"\\";
    case CaptureDestination::Desktop:
        return folders.desktop + L"\\";
    case CaptureDestination::UserFolder:
        return settings.userDirectory + L"\\";
    default:
        return {};
    }
}

std::wstring MakeTimeStamp() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return FormatTimeStamp(
        LocalTimeParts{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds});
}

CaptureResult SavePictureToFile(const Bitmap& picture, const CaptureSettings& settings, const PictureFolders& folders,
                                bool& writing) {
    const std::wstring stamp = MakeTimeStamp();
    CaptureResult result;
    // The program's own folder for the upload is made again when something removed it.
    if (settings.destination == CaptureDestination::Upload && !folders.temp.empty())
        CreateDirectoryW(folders.temp.c_str(), nullptr);
    std::wstring folder = GetSaveFolder(settings, folders);
    if ((!folder.empty() && !DirectoryExists(folder)) ||
        (settings.destination == CaptureDestination::UserFolder && settings.userDirectory.empty())) {
        // The caller makes the desktop the destination for good.
        result.desktopInsteadOfMissingFolder = true;
        folder = folders.desktop + L"\\";
    }
    const int format = static_cast<int>(settings.format);
    if (format < 0 || format > 2)
        return result; // no file is written, so none is handed on
    const std::wstring fileName = SavedImagePrefixString + stamp + ExtensionOfFormat(format);
    const std::wstring name = folder + fileName;

    WrittenPicture written = WritePicture(picture, name, settings, writing);
    if (written.written) {
        result.path = name;
        return result;
    }
    return KeepOnTheDesktop(written.bytes, folder, fileName, written.error, settings, folders);
}

WrittenPicture WritePicture(const Bitmap& picture, const std::wstring& path, const CaptureSettings& settings,
                            bool& writing) {
    // Encoding and writing a large picture takes a while: a worker does it, and this thread keeps handling the
    // program's messages meanwhile. The worker gets its own copies of what the settings say, which a settings
    // window may change in the meantime.
    const ImageFormat imageFormat = settings.format;
    const int jpegQuality = settings.jpegQuality;
    const int pngCompression = settings.pngCompression;
    WrittenPicture out;
    writing = true;
    RunWhilePumping([&] {
        for (int attempt = 0; attempt < kFileAttempts && !out.written; ++attempt) {
            if (out.bytes.empty()) {
                if (imageFormat == ImageFormat::Jpeg)
                    out.bytes = EncodeJpeg(picture.View(), jpegQuality);
                else if (imageFormat == ImageFormat::Png)
                    out.bytes = EncodePng(picture.View(), pngCompression);
                else
                    out.bytes = EncodeBmp(picture.View());
            }
            if (out.bytes.empty()) {
                out.error = ERROR_NOT_ENOUGH_MEMORY;
                continue;
            }
            out.written = WriteWholeFile(path, out.bytes);
            if (!out.written)
                out.error = GetLastError();
        }
    });
    writing = false;
    return out;
}

CaptureResult KeepOnTheDesktop(const EncodedImage& bytes, const std::wstring& folder, const std::wstring& fileName,
                               DWORD error, const CaptureSettings& settings, const PictureFolders& folders) {
    // The folder refused the picture (full, read-only, Controlled Folder Access, a network folder gone): the user is
    // told once, and the picture waits on the desktop under its name rather than being lost.
    CaptureResult result;
    const std::wstring desktopFolder = folders.desktop + L"\\";
    std::wstring kept;
    if (!bytes.empty() && folder != desktopFolder && WriteWholeFile(desktopFolder + fileName, bytes))
        kept = desktopFolder + fileName;
    std::wstring shownFolder = folder;
    while (shownFolder.size() > 3 && shownFolder.back() == L'\\')
        shownFolder.pop_back();
    const std::wstring text = SaveFailedString + L"\r\n" + shownFolder + L"\r\n" + SystemErrorText(error) + L"\r\n" +
                              (kept.empty() ? SaveNotKeptString : SaveKeptOnDesktopString);
    MessageBoxW(nullptr, text.c_str(), SaveErrorCaptionString.c_str(),
                MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST);
    // A picture kept for a folder goes on to be opened as usual; an upload's stays where it is and is not sent.
    if (!kept.empty() && settings.destination != CaptureDestination::Upload)
        result.path = kept;
    return result;
}

bool CopyBitmapToClipboard(const Bitmap& bitmap) {
    const EncodedImage dib = EncodePackedDib24(bitmap.View());
    if (dib.empty())
        return false;
    return PlaceOnClipboardPatiently(CF_DIB, dib.data(), dib.size());
}
