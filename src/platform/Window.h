#pragma once
#include <windows.h>

#include <string>

// Base of every window: `this` arrives through lpCreateParams, is stored at WM_NCCREATE, and every message then
// goes to the one virtual HandleMessage. An exception never leaves the window procedure: the message it broke off
// gets the default handling, it is counted, and the window carries on.
class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return hwnd_; }
    // How many messages of any window ended in an exception since the process started.
    static int HandlerExceptions();

protected:
    struct ClassOptions {
        HICON icon = nullptr;
        HCURSOR cursor = nullptr;
        HBRUSH background = nullptr;
        UINT style = 0;
    };
    [[nodiscard]] bool Create(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle,
                              HWND parent, const ClassOptions& options);
    [[nodiscard]] bool Create(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle,
                              HWND parent) {
        return Create(className, caption, style, exStyle, parent, ClassOptions{});
    }
    // Ends the window now; called by derived destructors so that no message reaches a half-destroyed object.
    void Destroy();

    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
};
