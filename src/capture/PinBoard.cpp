#include "capture/PinBoard.h"

#include <algorithm>

#include "base/ImageDecoding.h"
#include "base/OnTheStack.h"
#include "base/Texts.h"
#include "capture/SavedFileName.h"
#include "platform/Clipboard.h"
#include "platform/SaveDialog.h"

namespace {
constexpr UINT kDropClosedMessage = WM_APP + 1;
// A picture from another program is outside input: larger than 8192 x 8192 it is not pinned.
constexpr std::size_t kMaxClipboardPixels = std::size_t{8192} * 8192;

// Opaque 32-bit pixels from the decoded RGBA.
Bitmap BitmapOf(const RgbaImage& image) {
    Bitmap bitmap = Bitmap::Create(image.width, image.height);
    if (!bitmap)
        return bitmap;
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    std::uint8_t* out = bitmap.Bits();
    for (std::size_t i = 0; i < count; ++i) {
        out[i * 4] = image.rgba[i * 4 + 2];
        out[i * 4 + 1] = image.rgba[i * 4 + 1];
        out[i * 4 + 2] = image.rgba[i * 4];
        out[i * 4 + 3] = 0;
    }
    return bitmap;
}
} // namespace

PinBoard::PinBoard(PinHandOff& handOff, PictureFolders folders) : handOff_(handOff), folders_(std::move(folders)) {
    (void)Create(L"GlimmetPinBoard", L"", 0, 0, HWND_MESSAGE);
}

PinBoard::~PinBoard() {
    pins_.clear();
    Destroy();
}

void PinBoard::Pin(std::shared_ptr<Bitmap> picture, Point pictureAt) {
    if (!picture || !*picture)
        return;
    auto pin = std::make_unique<PinWindow>(std::move(picture), pictureAt, static_cast<PinOwner&>(*this));
    if (pin->Handle())
        pins_.push_back(std::move(pin));
}

bool PinBoard::PinFromClipboard() {
    if (!ClipboardHoldsPicture())
        return false;
    const std::vector<std::uint8_t> dib = ReadClipboardData(CF_DIB);
    const std::optional<RgbaImage> image = DecodePackedDib(dib.data(), dib.size(), kMaxClipboardPixels);
    if (!image)
        return false;
    auto picture = std::make_shared<Bitmap>(BitmapOf(*image));
    if (!*picture)
        return false;
    POINT pointer{};
    GetCursorPos(&pointer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const PixelRect window =
        PlaceInside(Point{pointer.x, pointer.y}, picture->Width() + 2 * kPinFrame, picture->Height() + 2 * kPinFrame,
                    PixelRect{work.left, work.top, work.right, work.bottom});
    Pin(std::move(picture), Point{window.left + kPinFrame, window.top + kPinFrame});
    return true;
}

int PinBoard::Busy() const {
    return running_ + PinWindow::MenusOpen();
}

void PinBoard::EndWork() {
    PinWindow::EndMenus();
}

void PinBoard::PinClosed(PinWindow& pin) {
    closed_.push_back(&pin);
    PostMessageW(Handle(), kDropClosedMessage, 0, 0);
}

void PinBoard::CloseAllPins() {
    // Called from a pin's menu: the pins go once that pin's message has returned.
    for (const std::unique_ptr<PinWindow>& pin : pins_)
        if (std::find(closed_.begin(), closed_.end(), pin.get()) == closed_.end()) {
            ShowWindow(pin->Handle(), SW_HIDE);
            closed_.push_back(pin.get());
        }
    PostMessageW(Handle(), kDropClosedMessage, 0, 0);
}

void PinBoard::DropClosed() {
    // Not while a pin's menu, save or upload is on the stack: the pin may be the one whose message runs it. The end
    // of that work posts this again.
    if (Busy() > 0)
        return;
    for (PinWindow* pin : closed_)
        pins_.erase(std::remove_if(pins_.begin(), pins_.end(),
                                   [pin](const std::unique_ptr<PinWindow>& p) { return p.get() == pin; }),
                    pins_.end());
    closed_.clear();
}

void PinBoard::SavePinAs(const std::shared_ptr<Bitmap>& picture, HWND owner) {
    {
        OnTheStack running(running_);
        Save(picture, owner);
    }
    PostMessageW(Handle(), kDropClosedMessage, 0, 0);
}

void PinBoard::Save(std::shared_ptr<Bitmap> kept, HWND owner) {
    CaptureSettings settings = handOff_.PinSaveSettings();
    const std::vector<SaveFileType> types = {{JpegFileTypeString, L"*" + ExtensionOfFormat(0)},
                                             {PngFileTypeString, L"*" + ExtensionOfFormat(1)},
                                             {BmpFileTypeString, L"*" + ExtensionOfFormat(2)}};
    const std::optional<SaveFileChoice> choice =
        PickSaveFile(owner, types, static_cast<int>(settings.format), SavedImagePrefixString + MakeTimeStamp());
    if (!choice || !kept)
        return;
    settings.format = static_cast<ImageFormat>(choice->type);
    const WrittenPicture written = WritePicture(*kept, choice->path, settings, writing_);
    if (written.written)
        return;
    const std::size_t slash = choice->path.find_last_of(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : choice->path.substr(0, slash + 1);
    settings.destination = CaptureDestination::UserFolder; // kept on the desktop, and the user is told
    (void)KeepOnTheDesktop(written.bytes, folder, choice->path.substr(folder.size()), written.error, settings,
                           folders_);
}

void PinBoard::UploadPin(const std::shared_ptr<Bitmap>& picture) {
    {
        OnTheStack running(running_);
        // Its own reference: the picture stays while the upload runs, whatever happens to the pin.
        const std::shared_ptr<Bitmap> kept = picture;
        if (kept && *kept && handOff_.PinUploadAllowed())
            handOff_.UploadPinnedPicture(*kept);
    }
    PostMessageW(Handle(), kDropClosedMessage, 0, 0);
}

LRESULT PinBoard::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDropClosedMessage) {
        DropClosed();
        return 0;
    }
    return Window::HandleMessage(message, wParam, lParam);
}
