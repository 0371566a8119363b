#include "platform/Window.h"

#include <atomic>

namespace {
// Windows live on the GUI thread and on the hook thread.
std::atomic<int> handlerExceptions{0};
} // namespace

Window::~Window() {
    Destroy();
}

int Window::HandlerExceptions() {
    return handlerExceptions.load();
}

bool Window::Create(const wchar_t* className, const std::wstring& caption, DWORD style, DWORD exStyle, HWND parent,
                    const ClassOptions& options) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExW(instance, className, &windowClass)) {
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = options.style;
        windowClass.lpfnWndProc = &Window::Procedure;
        windowClass.hInstance = instance;
        windowClass.hIcon = options.icon;
        windowClass.hCursor = options.cursor ? options.cursor : LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = options.background;
        windowClass.lpszClassName = className;
        if (!RegisterClassExW(&windowClass))
            return false;
    }
    return CreateWindowExW(exStyle, className, caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, parent, nullptr, instance, this) != nullptr;
}

void Window::Destroy() {
    if (hwnd_)
        DestroyWindow(hwnd_);
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    try {
        result = window->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // Unwinding through the system's dispatch code is undefined: the message gets its default answer instead.
        ++handlerExceptions;
        OutputDebugStringW(L"Glimmet: a message handler threw; the message got the default handling\n");
        result = DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->hwnd_ = nullptr;
    }
    return result;
}
