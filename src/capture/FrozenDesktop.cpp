#include "capture/FrozenDesktop.h"

#include <shellscalingapi.h>

#include "capture/AimingLayout.h"
#include "capture/Darkening.h"
#include "capture/VisibleWindows.h"
#include "platform/Resources.h"

namespace {
RECT VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The alpha of the darkening tile compiled into the executable.
int LoadDarkeningAlpha(int fallback) {
    const std::optional<RgbaImage> tile = LoadPictureResource(L"blackPNG10px");
    return tile && !tile->rgba.empty() ? tile->rgba[3] : fallback;
}

UINT MonitorDpi(HMONITOR monitor) {
    UINT dpiX = 96, dpiY = 96;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 96;
    return dpiX;
}

struct MonitorArea {
    RECT area;
    UINT dpi;
};

BOOL CALLBACK AddMonitorArea(HMONITOR monitor, HDC, RECT* area, LPARAM list) {
    reinterpret_cast<std::vector<MonitorArea>*>(list)->push_back(MonitorArea{*area, MonitorDpi(monitor)});
    return TRUE;
}
} // namespace

Bitmap CopyScreenRect(const RECT& area) {
    Bitmap picture = Bitmap::Create(area.right - area.left, area.bottom - area.top);
    if (!picture)
        return picture;
    ScopedGetDc screen(nullptr);
    BitmapDc target(picture);
    // CAPTUREBLT takes layered windows too: the picture is what the user sees.
    BitBlt(target.get(), 0, 0, picture.Width(), picture.Height(), screen.get(), area.left, area.top,
           SRCCOPY | CAPTUREBLT);
    GdiFlush();
    return picture;
}

FrozenDesktop::FrozenDesktop() : darkeningAlpha_(LoadDarkeningAlpha(89)) {}

void FrozenDesktop::MeasureScreen() {
    area_ = VirtualScreen();
}

bool FrozenDesktop::Freeze() {
    area_ = VirtualScreen();
    picture_ = CopyScreenRect(area_);
    return static_cast<bool>(picture_);
}

void FrozenDesktop::Survey(HWND except) {
    windows_ = ListVisibleWindows(POINT{area_.left, area_.top}, except);
    std::vector<MonitorArea> areas;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitorArea, reinterpret_cast<LPARAM>(&areas));
    monitors_.clear();
    monitorDpis_.clear();
    for (const MonitorArea& m : areas) {
        monitors_.push_back(FrameBounds{m.area.left - area_.left, m.area.top - area_.top, m.area.right - m.area.left,
                                        m.area.bottom - m.area.top});
        monitorDpis_.push_back(m.dpi);
    }
}

void FrozenDesktop::Darken() {
    dark_ = Bitmap::Create(picture_.Width(), picture_.Height());
    if (dark_) {
        DarkenPixels(picture_.View(), dark_.Bits(), darkeningAlpha_);
        darkDc_.emplace(dark_);
    }
    pictureDc_.emplace(picture_);
}

void FrozenDesktop::Release() {
    darkDc_.reset(); // a bitmap is deselected before it is deleted
    pictureDc_.reset();
    picture_.Release();
    dark_.Release();
}

FrameBounds FrozenDesktop::MonitorOf(Point overlayPoint) const {
    const int monitor = MonitorAt(monitors_, overlayPoint);
    if (monitor < 0)
        return FrameBounds{0, 0, Width(), Height()};
    return monitors_[static_cast<size_t>(monitor)];
}

UINT FrozenDesktop::DpiAt(Point overlayPoint) const {
    const int monitor = MonitorAt(monitors_, overlayPoint);
    return monitor < 0 ? 96 : monitorDpis_[static_cast<size_t>(monitor)];
}
