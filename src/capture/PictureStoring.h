#pragma once
// Storing a captured picture: the cut-out with the drawing on it, the file's folder and name, encoding and writing
// with retries, the desktop when the folder refuses it, and the clipboard. Each operation returns what it stored.
#include <windows.h>

#include <string>
#include <vector>

#include "base/ImageCodecs.h"
#include "capture/CaptureSettings.h"
#include "capture/DrawingShapes.h"
#include "platform/Bitmap.h"

// The folders a picture goes to besides the user's own, without a trailing "\": the upload's (the program's outbox,
// where a picture waits until the service took it) and the desktop.
struct PictureFolders {
    std::wstring temp;
    std::wstring desktop;
};

// The selection of the frozen desktop with the shapes drawn on it, or the whole frozen desktop when the selection has
// no area, to the destination. `frozenDc` has `frozen` selected (for the shapes' text when the whole desktop is
// stored); `writing` is true while the file is encoded and written.
CaptureResult SaveSelection(const Bitmap& frozen, HDC frozenDc, const Selection& selection,
                            const std::vector<Shape>& shapes, const CaptureSettings& settings,
                            const PictureFolders& folders, bool& writing);
// The selection's part of the frozen desktop with the shapes drawn on it; empty when the selection has no area.
Bitmap CutOutSelection(const Bitmap& frozen, const Selection& selection, const std::vector<Shape>& shapes);
// To the file or the clipboard, as the destination says.
CaptureResult StorePicture(const Bitmap& picture, const CaptureSettings& settings, const PictureFolders& folders,
                           bool& writing);
// Into the destination's folder, or the desktop's when that folder is missing. The program's messages are handled
// while a worker encodes and writes, and `writing` is true meanwhile.
CaptureResult SavePictureToFile(const Bitmap& picture, const CaptureSettings& settings, const PictureFolders& folders,
                                bool& writing);
// A picture encoded in the settings' format and written to `path`, with up to three attempts; the bytes (empty
// when the encoding failed) and the last attempt's error when it was not written.
struct WrittenPicture {
    EncodedImage bytes;
    DWORD error = ERROR_SUCCESS;
    bool written = false;
};
// Runs on a worker while the program's messages are handled; `writing` is true meanwhile.
WrittenPicture WritePicture(const Bitmap& picture, const std::wstring& path, const CaptureSettings& settings,
                            bool& writing);
// The folder refused the encoded picture: it is kept on the desktop under its name where it can be, and the user is
// told.
CaptureResult KeepOnTheDesktop(const EncodedImage& bytes, const std::wstring& folder, const std::wstring& fileName,
                               DWORD error, const CaptureSettings& settings, const PictureFolders& folders);
// The destination's folder with a trailing "\"; empty for the clipboard.
std::wstring GetSaveFolder(const CaptureSettings& settings, const PictureFolders& folders);
bool CopyBitmapToClipboard(const Bitmap& bitmap);
std::wstring MakeTimeStamp();
