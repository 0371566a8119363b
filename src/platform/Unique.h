#pragma once
#include <windows.h>
#include <uxtheme.h>

// Move-only owner of one Win32 handle; the null handle is the empty state. Handles whose failure value is
// INVALID_HANDLE_VALUE are stored only once they are known to be valid.
template <class H, auto Close> class Unique {
public:
    Unique() = default;
    explicit Unique(H handle) : handle_(handle) {}
    ~Unique() { reset(); }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : handle_(other.release()) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    H get() const { return handle_; }
    // Address for an API that fills in a handle; the old one is closed first.
    H* put() {
        reset();
        return &handle_;
    }
    H release() {
        H handle = handle_;
        handle_ = H{};
        return handle;
    }
    void reset(H handle = H{}) {
        if (handle_)
            Close(handle_);
        handle_ = handle;
    }
    explicit operator bool() const { return handle_ != H{}; }

private:
    H handle_{};
};

using UniqueHkey = Unique<HKEY, &RegCloseKey>;
using UniqueHandle = Unique<HANDLE, &CloseHandle>;
using UniqueFind = Unique<HANDLE, &FindClose>;
using UniqueGlobal = Unique<HGLOBAL, &GlobalFree>;
using UniqueIcon = Unique<HICON, &DestroyIcon>;
using UniqueMenu = Unique<HMENU, &DestroyMenu>;
using UniqueHdc = Unique<HDC, &DeleteDC>; // for CreateCompatibleDC; GetDC pairs with ScopedGetDc
template <class T> using UniqueGdi = Unique<T, &DeleteObject>;
using UniqueHook = Unique<HHOOK, &UnhookWindowsHookEx>;
using UniqueTheme = Unique<HTHEME, &CloseThemeData>;
// A window that no Window object owns, such as a tooltip.
using UniqueWindow = Unique<HWND, &DestroyWindow>;

// An SRW lock held, exclusively or shared, until the scope closes.
class ScopedSrwLock {
public:
    enum Mode { Exclusive, Shared };
    explicit ScopedSrwLock(SRWLOCK& lock, Mode mode = Exclusive) : lock_(lock), mode_(mode) {
        if (mode_ == Exclusive)
            AcquireSRWLockExclusive(&lock_);
        else
            AcquireSRWLockShared(&lock_);
    }
    ~ScopedSrwLock() {
        if (mode_ == Exclusive)
            ReleaseSRWLockExclusive(&lock_);
        else
            ReleaseSRWLockShared(&lock_);
    }
    ScopedSrwLock(const ScopedSrwLock&) = delete;
    ScopedSrwLock& operator=(const ScopedSrwLock&) = delete;

private:
    SRWLOCK& lock_;
    Mode mode_;
};

// One WM_PAINT's BeginPaint, ended with EndPaint when the painting code's scope closes.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~ScopedPaint() { EndPaint(window_, &paint_); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;
    HDC Dc() const { return dc_; }
    // The part of the window to paint.
    const RECT& Area() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// A window's DC from GetDC, given back with ReleaseDC.
class ScopedGetDc {
public:
    explicit ScopedGetDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScopedGetDc() {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    ScopedGetDc(const ScopedGetDc&) = delete;
    ScopedGetDc& operator=(const ScopedGetDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// Selects a GDI object into a DC and puts the old one back.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~ScopedSelect() {
        if (old_)
            SelectObject(dc_, old_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Holds the clipboard open for one operation.
class ScopedClipboard {
public:
    explicit ScopedClipboard(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~ScopedClipboard() {
        if (open_)
            CloseClipboard();
    }
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;
    bool IsOpen() const { return open_; }

private:
    bool open_;
};
