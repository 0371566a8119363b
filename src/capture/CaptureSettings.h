#pragma once
// What a capture is asked to do, and what it did. The main window holds the settings, built from the stored values,
// and hands them to each capture; the capture never changes them.
#include <memory>
#include <string>

#include "recognition/GreyImage.h"

class Bitmap; // platform/Bitmap.h

// Where a picture goes; the values are the stored "FileSaveLocation" numbers (a stored number outside them reads as
// the upload: StoredCaptureSettings.h).
enum class CaptureDestination : int { Upload = 0, Desktop = 1, UserFolder = 2, Clipboard = 3 };
// The file format; the values are the stored "FileSaveExtension" numbers (another stored number reads as JPEG).
enum class ImageFormat : int { Jpeg = 0, Png = 1, Bmp = 2 };

struct CaptureSettings {
    CaptureDestination destination = CaptureDestination::Upload;
    ImageFormat format = ImageFormat::Jpeg;
    int jpegQuality = 95;
    int pngCompression = 7;
    std::wstring userDirectory; // read from storage whenever the user folder becomes the destination
    bool cameraSound = true;
    bool resizeNeeded = true; // the drawn region can be adjusted before it is confirmed
    bool aimingAids = true;   // the overlay shows the magnifier and the selection's size (off only to measure)
    bool readingText = false; // a text from the screen is being read: the overlay ignores another O
};

// What the overlay ended with: a picture it stored (or nothing), or a request the capture flow carries out.
enum class CaptureKind {
    Stored,
    ScrollingCapture, // scroll the window under `area` and store the stitched picture
};

// A rectangle on the virtual screen, right and bottom exclusive.
struct ScreenArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct CaptureResult {
    CaptureKind kind = CaptureKind::Stored;
    ScreenArea area; // for ScrollingCapture
    // The stored file; empty when nothing was written to a file (the clipboard, a cancel, a failure).
    std::wstring path;
    // The destination's folder was missing, so the picture went to the desktop: the caller makes that the
    // destination for good.
    bool desktopInsteadOfMissingFolder = false;
    // The overlay's pin (F): nothing was stored; this picture, the selection with its drawing, goes onto the screen
    // with its top-left pixel at (pinLeft, pinTop) in screen coordinates. Null for every other outcome.
    std::shared_ptr<Bitmap> pinned;
    int pinLeft = 0;
    int pinTop = 0;
    // The user asked for the selection's text (TextFromScreen.h): its picture to read; nothing was stored.
    GreyImage textPicture;
};
