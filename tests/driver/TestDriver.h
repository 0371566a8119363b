// Drives Win32 programs from a test: input through SendInput, window and message box lookup, posted messages,
// clipboard reads and child processes. Every wait takes a deadline; nothing here sleeps for a fixed time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace testdriver {

// The factor every deadline of the driver is stretched by: GLIMMET_TIMEOUT_SCALE (a positive number, set by the test
// command from the machine's cores), 1 when unset or unreadable. Deadlines say how long a thing may take on a fast
// machine; a small one needs more time for the same work, and no test is tuned by hand for either.
double TimeoutScale();
// timeoutMs stretched by TimeoutScale(), for deadlines that do not go through the waits below.
DWORD Scaled(DWORD timeoutMs);

// Runs the calling thread's message loop for up to timeoutMs, so that windows and hooks the test owns keep working.
// A fixed pause, not a deadline: never scaled.
void PumpMessages(DWORD timeoutMs);

// Polls condition every ~10 ms until it holds or the (scaled) timeoutMs passes, pumping the calling thread's messages
// meanwhile. The condition is always checked once more at the deadline.
template <class F> bool WaitFor(F condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + Scaled(timeoutMs);
    for (;;) {
        if (condition()) {
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return false;
        }
        PumpMessages(static_cast<DWORD>(deadline - now < 10 ? deadline - now : 10));
    }
}

// Waits for a kernel object (process, thread, event) to be signalled, pumping the calling thread's messages meanwhile;
// the deadline is scaled.
bool WaitForHandle(HANDLE handle, DWORD timeoutMs);

// ---- Keyboard -------------------------------------------------------------------------------------------------------

// Keys whose events carry KEYEVENTF_EXTENDEDKEY (PrintScreen, arrows, the right-hand modifiers, the navigation block).
bool IsExtendedKey(WORD vk);
[[nodiscard]] bool KeyDown(WORD vk);
[[nodiscard]] bool KeyUp(WORD vk);
[[nodiscard]] bool KeyPress(WORD vk);
// Presses the modifiers in order, presses and releases key, then releases the modifiers in reverse order.
[[nodiscard]] bool KeyCombo(std::initializer_list<WORD> modifiers, WORD key);
// Types text as KEYEVENTF_UNICODE events, independent of the keyboard layout.
[[nodiscard]] bool TypeText(const std::wstring& text);

// ---- Mouse (virtual-desktop pixel coordinates) ----------------------------------------------------------------------

enum class MouseButton { Left, Right };

RECT VirtualDesktop();
// The absolute SendInput coordinate that lands on pixel x of a desktop starting at origin and size pixels wide.
LONG ToAbsolute(int x, int origin, int size);
// Moves the pointer and waits until GetCursorPos reports the target.
[[nodiscard]] bool MouseMove(int x, int y);
[[nodiscard]] bool MouseDown(MouseButton button);
[[nodiscard]] bool MouseUp(MouseButton button);
// A press or release that carries its position (MOUSEEVENTF_MOVE with it): it lands at x, y even when a late
// report of an earlier pointer move has just put the pointer back somewhere else (Input.cpp says why).
[[nodiscard]] bool MouseDownAt(int x, int y, MouseButton button = MouseButton::Left);
[[nodiscard]] bool MouseUpAt(int x, int y, MouseButton button = MouseButton::Left);
// Moves to the point and waits for the pointer to arrive there, then presses and releases.
[[nodiscard]] bool Click(int x, int y, MouseButton button = MouseButton::Left);
// Turns the wheel where the pointer is, by `delta` (120 a notch; positive away from the user).
[[nodiscard]] bool MouseWheel(int delta);
// Left-button drag from one point to another through `steps` intermediate moves.
[[nodiscard]] bool Drag(int fromX, int fromY, int toX, int toY, int steps = 8);

// ---- Windows and messages -------------------------------------------------------------------------------------------

struct WindowInfo {
    HWND hwnd = nullptr;
    std::wstring className;
    std::wstring caption;
    DWORD pid = 0;
    bool visible = false;
    RECT rect{};
};

std::wstring ClassNameOf(HWND hwnd);
std::wstring CaptionOf(HWND hwnd);
// Top-level windows in Z order; pid 0 lists every process.
std::vector<WindowInfo> ListTopLevelWindows(DWORD pid = 0);
// The first top-level window matching both the class and the caption (an empty string matches anything), waiting up
// to timeoutMs for it to appear; nullptr when none did.
HWND FindTopLevelWindow(const std::wstring& className, const std::wstring& caption, DWORD timeoutMs, DWORD pid = 0);
// Waits until hwnd is destroyed.
bool WaitWindowGone(HWND hwnd, DWORD timeoutMs);

bool Post(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// SendMessageTimeout, so that a hung target fails the call instead of hanging the test (the time-out is scaled).
std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, DWORD timeoutMs = 5000);

// ---- Message boxes --------------------------------------------------------------------------------------------------

HWND FindMessageBox(const std::wstring& caption, DWORD timeoutMs, DWORD pid = 0);
std::wstring MessageBoxText(HWND box);
// Presses the dialog's button with this id by posting WM_COMMAND/BN_CLICKED; false when there is no such button.
bool PressButton(HWND dialog, int id);

// ---- Clipboard ------------------------------------------------------------------------------------------------------

// A bitmap read from the clipboard: top-down rows, one 0x00RRGGBB value per pixel.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// nullopt when the clipboard holds no CF_UNICODETEXT (or stayed locked by another process past the deadline).
std::optional<std::wstring> ReadClipboardText(DWORD timeoutMs = 2000);
// Reads CF_DIB (Windows synthesizes it from CF_BITMAP): 24 or 32 bits, BI_RGB or BI_BITFIELDS, either row order.
std::optional<Bitmap> ReadClipboardBitmap(DWORD timeoutMs = 2000);
// Decodes a packed DIB (BITMAPINFOHEADER or later, then masks or colours, then bits) as CF_DIB holds it.
std::optional<Bitmap> DecodePackedDib(const void* data, size_t size);
[[nodiscard]] bool SetClipboardText(const std::wstring& text, DWORD timeoutMs = 2000);
[[nodiscard]] bool EmptyClipboardContents(DWORD timeoutMs = 2000);
bool ClipboardHasFormat(UINT format);
// Empties the clipboard and puts a packed DIB (CF_DIB) there.
[[nodiscard]] bool SetClipboardDib(const std::vector<std::uint8_t>& dib, DWORD timeoutMs = 2000);

// ---- Child processes ------------------------------------------------------------------------------------------------

// The full path of fileName in the folder of the running exe (the test binaries, gdriver.exe and Glimmet.exe are built
// into one folder).
std::wstring BesideThisExe(const std::wstring& fileName);

// The command line CreateProcess needs for exe and args, quoted so that CommandLineToArgvW gives them back.
std::wstring BuildCommandLine(const std::wstring& exe, const std::vector<std::wstring>& args);

// A process the test started. The destructor terminates it if it is still running; it never touches other processes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts exe with args (working directory: the current one when empty). False when already started or on failure.
    [[nodiscard]] bool Start(const std::wstring& exe, const std::vector<std::wstring>& args = {},
                             const std::wstring& workingDirectory = {});
    bool Started() const { return process_ != nullptr; }
    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_; }
    bool IsRunning() const;
    // The exit code once the process has ended within timeoutMs.
    std::optional<DWORD> WaitForExit(DWORD timeoutMs);
    // Terminates the process if it still runs and waits for it to end.
    bool Terminate(UINT exitCode = 1, DWORD timeoutMs = 5000);

private:
    void Close();

    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

} // namespace testdriver
