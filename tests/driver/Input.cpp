#include "TestDriver.h"

namespace testdriver {

namespace {

bool SendAll(std::vector<INPUT>& inputs) {
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

INPUT KeyEvent(WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
    return in;
}

bool SendKeys(std::initializer_list<INPUT> events) {
    std::vector<INPUT> inputs(events);
    return SendAll(inputs);
}

DWORD ButtonFlag(MouseButton button, bool down) {
    if (button == MouseButton::Left) {
        return down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    return down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
}

bool SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
    std::vector<INPUT> inputs(1);
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dx = dx;
    inputs[0].mi.dy = dy;
    inputs[0].mi.dwFlags = flags;
    return SendAll(inputs);
}

bool CursorAt(int x, int y) {
    POINT p{};
    return GetCursorPos(&p) && p.x == x && p.y == y;
}

} // namespace

bool IsExtendedKey(WORD vk) {
    switch (vk) {
    case VK_SNAPSHOT:
    case VK_CANCEL:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_NUMLOCK:
    case VK_DIVIDE:
        return true;
    default:
        return false;
    }
}

bool KeyDown(WORD vk) {
    return SendKeys({KeyEvent(vk, true)});
}

bool KeyUp(WORD vk) {
    return SendKeys({KeyEvent(vk, false)});
}

bool KeyPress(WORD vk) {
    return SendKeys({KeyEvent(vk, true), KeyEvent(vk, false)});
}

bool KeyCombo(std::initializer_list<WORD> modifiers, WORD key) {
    std::vector<INPUT> inputs;
    for (WORD m : modifiers) {
        inputs.push_back(KeyEvent(m, true));
    }
    inputs.push_back(KeyEvent(key, true));
    inputs.push_back(KeyEvent(key, false));
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) {
        inputs.push_back(KeyEvent(*it, false));
    }
    return SendAll(inputs);
}

bool TypeText(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = c;
            in.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(in);
        }
    }
    return inputs.empty() || SendAll(inputs);
}

RECT VirtualDesktop() {
    RECT r{};
    r.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    r.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    r.right = r.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    r.bottom = r.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return r;
}

// Wine maps an absolute coordinate back as origin + (dx * size) >> 16; the smallest dx that lands on x is the
// rounded-up quotient.
LONG ToAbsolute(int x, int origin, int size) {
    const long long scaled = (static_cast<long long>(x) - origin) * 65536;
    const long long quotient = scaled / size;
    return static_cast<LONG>(scaled > 0 && scaled % size != 0 ? quotient + 1 : quotient);
}

bool MouseMove(int x, int y) {
    const RECT vd = VirtualDesktop();
    const LONG dx = ToAbsolute(x, vd.left, vd.right - vd.left);
    const LONG dy = ToAbsolute(y, vd.top, vd.bottom - vd.top);
    const DWORD flags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    if (!SendMouse(flags, dx, dy)) {
        return false;
    }
    // The move message is queued as the pointer moves; pumping hands it to a window of this thread before the next
    // move can coalesce with it.
    const bool arrived = WaitFor([&] { return CursorAt(x, y); }, 1000);
    PumpMessages(0);
    return arrived;
}

bool MouseDown(MouseButton button) {
    return SendMouse(ButtonFlag(button, true));
}

bool MouseUp(MouseButton button) {
    return SendMouse(ButtonFlag(button, false));
}

// Wine moves the X pointer for every SendInput move, and X reports each move back to the process whose window is
// under the pointer, which feeds it in again as a move of its own whenever it gets round to its X events: on a busy
// machine after our next moves, putting the pointer back where it was for a moment. A button event that carries its
// own position happens where it was meant to, whatever such a late report did just before.
bool MouseButtonAt(int x, int y, MouseButton button, bool down) {
    const RECT vd = VirtualDesktop();
    return SendMouse(ButtonFlag(button, down) | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK,
                     ToAbsolute(x, vd.left, vd.right - vd.left), ToAbsolute(y, vd.top, vd.bottom - vd.top));
}

bool MouseDownAt(int x, int y, MouseButton button) {
    return MouseButtonAt(x, y, button, true);
}

bool MouseUpAt(int x, int y, MouseButton button) {
    return MouseButtonAt(x, y, button, false);
}

bool MouseWheel(int delta) {
    std::vector<INPUT> inputs(1);
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.mouseData = static_cast<DWORD>(delta);
    inputs[0].mi.dwFlags = MOUSEEVENTF_WHEEL;
    return SendAll(inputs);
}

bool Click(int x, int y, MouseButton button) {
    return MouseMove(x, y) && MouseDownAt(x, y, button) && MouseUpAt(x, y, button);
}

bool Drag(int fromX, int fromY, int toX, int toY, int steps) {
    if (!MouseMove(fromX, fromY) || !MouseDownAt(fromX, fromY, MouseButton::Left)) {
        return false;
    }
    bool ok = true;
    for (int i = 1; ok && i <= steps; ++i) {
        ok = MouseMove(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    }
    ok = MouseMove(toX, toY) && ok;
    // Release even after a failed move, so that no button stays down for the next test.
    return MouseUpAt(toX, toY, MouseButton::Left) && ok;
}

} // namespace testdriver
