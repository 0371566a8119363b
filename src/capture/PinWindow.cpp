#include "capture/PinWindow.h"

#include <windowsx.h>

#include "base/OnTheStack.h"
#include "base/Texts.h"
#include "capture/PictureStoring.h"
#include "platform/Clipboard.h"
#include "platform/Look.h"
#include "platform/Unique.h"

namespace {
enum PinCommand : UINT {
    PinCopyCommand = 1,
    PinSaveAsCommand,
    PinUploadCommand,
    PinOriginalSizeCommand,
    PinCloseCommand,
    PinCloseAllCommand,
};

int menusOpen = 0;

PixelRect ToPixelRect(const RECT& r) {
    return PixelRect{r.left, r.top, r.right, r.bottom};
}

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<PixelRect>*>(list)->push_back(ToPixelRect(info.rcWork));
    return TRUE;
}
} // namespace

const wchar_t* const PinWindow::kClassName = L"GlimmetPin";

int PinWindow::MenusOpen() {
    return menusOpen;
}

void PinWindow::EndMenus() {
    if (menusOpen > 0)
        EndMenu();
}

PinWindow::PinWindow(std::shared_ptr<Bitmap> picture, Point pictureAt, PinOwner& owner)
    : picture_(std::move(picture)), owner_(owner) {
    if (!picture_ || !*picture_)
        return;
    pictureDc_ = std::make_unique<BitmapDc>(*picture_);
    ClassOptions options;
    options.cursor = LoadCursorW(nullptr, IDC_SIZEALL);
    options.style = CS_DBLCLKS;
    // Layered for its opacity; a tool window keeps it off the taskbar.
    if (!Create(kClassName, L"", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED, nullptr, options))
        return;
    SetOpacity(opacity_);
    const PixelRect bounds = PinWindowAt(pictureAt, picture_->Width(), picture_->Height(), zoom_);
    // Shown without the focus: the window the user works in keeps it until the pin is clicked.
    SetWindowPos(Handle(), HWND_TOPMOST, bounds.left, bounds.top, bounds.Width(), bounds.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(Handle());
}

PinWindow::~PinWindow() {
    Destroy();
}

PixelRect PinWindow::Bounds() const {
    RECT r{};
    GetWindowRect(Handle(), &r);
    return ToPixelRect(r);
}

void PinWindow::OnPaint() {
    ScopedPaint paint(Handle());
    HDC dc = paint.Dc();
    RECT client{};
    GetClientRect(Handle(), &client);
    UniqueGdi<HBRUSH> accent(CreateSolidBrush(look::kAccent));
    FrameRect(dc, &client, accent.get());
    if (!pictureDc_)
        return;
    const int width = client.right - 2 * kPinFrame, height = client.bottom - 2 * kPinFrame;
    if (zoom_ == 100) {
        BitBlt(dc, kPinFrame, kPinFrame, width, height, pictureDc_->get(), 0, 0, SRCCOPY);
        return;
    }
    // Nearest-neighbour keeps the pixels sharp when enlarged; below 100 % the picture is smoothed.
    SetStretchBltMode(dc, SmoothAtZoom(zoom_) ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, kPinFrame, kPinFrame, width, height, pictureDc_->get(), 0, 0, picture_->Width(), picture_->Height(),
               SRCCOPY);
}

void PinWindow::OnButtonDown(POINT screen) {
    // A click gives the pin the keys (Esc, Ctrl+C), also where the activation left the focus elsewhere.
    if (GetFocus() != Handle())
        SetFocus(Handle());
    dragging_ = true;
    dragFrom_ = screen;
    dragWindow_ = Bounds();
    SetCapture(Handle());
}

void PinWindow::OnMouseMove(POINT screen) {
    if (!dragging_)
        return;
    SetWindowPos(Handle(), nullptr, dragWindow_.left + screen.x - dragFrom_.x, dragWindow_.top + screen.y - dragFrom_.y,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PinWindow::OnButtonUp() {
    dragging_ = false;
    if (GetCapture() == Handle())
        ReleaseCapture();
}

void PinWindow::OnWheel(int delta, bool ctrl, POINT screen) {
    const int notches = wheel_.Add(delta);
    if (notches == 0)
        return;
    if (ctrl)
        SetOpacity(NextPinOpacity(opacity_, notches));
    else
        ZoomTo(NextPinZoom(zoom_, notches), screen);
}

void PinWindow::ZoomTo(int zoom, POINT around) {
    if (zoom == zoom_ || !picture_)
        return;
    const PixelRect bounds =
        ZoomAroundPointer(Bounds(), Point{around.x, around.y}, picture_->Width(), picture_->Height(), zoom_, zoom);
    zoom_ = zoom;
    SetWindowPos(Handle(), nullptr, bounds.left, bounds.top, bounds.Width(), bounds.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Handle(), nullptr, FALSE);
}

void PinWindow::SetOpacity(int opacity) {
    opacity_ = opacity;
    SetLayeredWindowAttributes(Handle(), 0, static_cast<BYTE>(AlphaOfOpacity(opacity)), LWA_ALPHA);
}

bool PinWindow::OnKeyDown(WPARAM key) {
    if (key == VK_ESCAPE) {
        Close();
        return true;
    }
    if (key == 'C' && GetKeyState(VK_CONTROL) < 0) {
        Copy();
        return true;
    }
    return false;
}

void PinWindow::Copy() {
    if (picture_ && !CopyBitmapToClipboard(*picture_))
        MessageBoxW(Handle(), WithClipboardHolder(ImageCopyFailedString).c_str(), ClipboardErrorCaptionString.c_str(),
                    MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}

void PinWindow::Close() {
    OnButtonUp();
    ShowWindow(Handle(), SW_HIDE);
    owner_.PinClosed(*this);
}

void PinWindow::OnContextMenu(POINT screen) {
    if (screen.x == -1 && screen.y == -1) { // from the keyboard: at the picture's corner
        const PixelRect bounds = Bounds();
        screen = POINT{bounds.left + kPinFrame, bounds.top + kPinFrame};
    }
    UniqueMenu menu(CreatePopupMenu());
    AppendMenuW(menu.get(), MF_STRING, PinCopyCommand, PinCopyMenuString.c_str());
    AppendMenuW(menu.get(), MF_STRING, PinSaveAsCommand, PinSaveAsMenuString.c_str());
    AppendMenuW(menu.get(), MF_STRING | (owner_.UploadAllowed() ? 0 : MF_GRAYED), PinUploadCommand,
                PinUploadMenuString.c_str());
    AppendMenuW(menu.get(), MF_STRING, PinOriginalSizeCommand, PinOriginalSizeMenuString.c_str());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING, PinCloseCommand, PinCloseMenuString.c_str());
    AppendMenuW(menu.get(), MF_STRING, PinCloseAllCommand, PinCloseAllMenuString.c_str());
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(Handle());
    UINT command = 0;
    {
        OnTheStack open(menusOpen);
        command = static_cast<UINT>(TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                     screen.x, screen.y, Handle(), nullptr));
    }
    PostMessageW(Handle(), WM_NULL, 0, 0);
    OnCommand(static_cast<int>(command));
}

void PinWindow::OnCommand(int command) {
    switch (command) {
    case PinCopyCommand:
        Copy();
        break;
    case PinSaveAsCommand:
        owner_.SavePinAs(picture_, Handle());
        break;
    case PinUploadCommand:
        owner_.UploadPin(picture_);
        break;
    case PinOriginalSizeCommand: {
        const PixelRect bounds = Bounds();
        ZoomTo(100, POINT{bounds.left + kPinFrame, bounds.top + kPinFrame});
        break;
    }
    case PinCloseCommand:
        Close();
        break;
    case PinCloseAllCommand:
        owner_.CloseAllPins();
        break;
    default:
        break;
    }
}

void PinWindow::OnDisplayChange() {
    std::vector<PixelRect> workAreas;
    EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&workAreas));
    const PixelRect bounds = Bounds();
    const PixelRect kept = KeepOnAMonitor(bounds, workAreas);
    if (!(kept == bounds))
        SetWindowPos(Handle(), nullptr, kept.left, kept.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT PinWindow::MessageScreenPoint() {
    const DWORD at = GetMessagePos();
    return {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
}

LRESULT PinWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    // The drag follows where each input happened on the screen: a client position is relative to a window that the
    // drag itself keeps moving. The release moves it too, so that the pin ends where the button came up even when
    // the last move before it was merged away.
    case WM_LBUTTONDOWN:
        OnButtonDown(MessageScreenPoint());
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(MessageScreenPoint());
        return 0;
    case WM_LBUTTONUP:
        OnMouseMove(MessageScreenPoint());
        OnButtonUp();
        return 0;
    case WM_CAPTURECHANGED:
        dragging_ = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        Close();
        return 0;
    case WM_MOUSEWHEEL: // screen coordinates already
        OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0, at);
        return 0;
    case WM_KEYDOWN:
        return OnKeyDown(wParam) ? 0 : Window::HandleMessage(message, wParam, lParam);
    case WM_CONTEXTMENU:
        OnContextMenu(at);
        return 0;
    case WM_DPICHANGED:
        // Its size stays in physical pixels: 100 % shows the picture's pixels 1:1 on every monitor.
        return 0;
    case WM_DISPLAYCHANGE:
        OnDisplayChange();
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    default:
        return Window::HandleMessage(message, wParam, lParam);
    }
}
