// gdriver: the test driver as a command, for shell scripts and for probing a running program by hand under Wine.
// Output is UTF-8 with LF line ends. Exit code 0 on success, 1 when the thing looked for is absent, 2 on bad usage.
#include "TestDriver.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <map>

using namespace testdriver;

namespace {

constexpr int kOk = 0;
constexpr int kAbsent = 1;
constexpr int kUsage = 2;

const wchar_t kUsageText[] = LR"(usage: gdriver COMMAND ARGS
  list-windows [PID]                     hwnd pid visible left,top,right,bottom class "caption"
  find-window CLASS CAPTION TIMEOUT_MS   prints the hwnd; "-" matches any class or caption
  wait-gone HWND TIMEOUT_MS
  key KEY[+KEY...]                       press KEY, holding the keys before it (e.g. CONTROL+SNAPSHOT)
  keydown KEY | keyup KEY                KEY: a name (SNAPSHOT, RETURN, F5, A...) or a number (0x2C)
  type TEXT
  move X Y | click X Y [left|right] | drag X0 Y0 X1 Y1
  post HWND MESSAGE [WPARAM [LPARAM]]
  clipboard-text | clipboard-bitmap | set-clipboard TEXT
  msgbox CAPTION TIMEOUT_MS              prints the text of the message box
  press CAPTION BUTTON_ID [TIMEOUT_MS]   presses a button of the dialog with that caption
  hold-desktop                           stays attached to the desktop until ended (the harness's keeper)
  record FILE ARGS...                    appends ARGS, one a line, to FILE (a stand-in for a program the shell
                                         opens, such as the browser)
)";

void Print(const std::wstring& text, FILE* to = stdout) {
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), to);
}

void PrintLine(const std::wstring& text) {
    Print(text + L"\n");
}

std::optional<unsigned long long> Number(const wchar_t* text) {
    wchar_t* end = nullptr;
    const unsigned long long v = std::wcstoull(text, &end, 0);
    if (end == text || *end != L'\0') {
        return std::nullopt;
    }
    return v;
}

std::optional<int> Int(const wchar_t* text) {
    wchar_t* end = nullptr;
    const long v = std::wcstol(text, &end, 10);
    if (end == text || *end != L'\0') {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

std::optional<WORD> VirtualKey(const std::wstring& name) {
    static const std::map<std::wstring, WORD> names = {
        {L"SNAPSHOT", VK_SNAPSHOT}, {L"PRINTSCREEN", VK_SNAPSHOT},
        {L"RETURN", VK_RETURN},     {L"ENTER", VK_RETURN},
        {L"ESCAPE", VK_ESCAPE},     {L"ESC", VK_ESCAPE},
        {L"TAB", VK_TAB},           {L"SPACE", VK_SPACE},
        {L"BACK", VK_BACK},         {L"DELETE", VK_DELETE},
        {L"INSERT", VK_INSERT},     {L"HOME", VK_HOME},
        {L"END", VK_END},           {L"PRIOR", VK_PRIOR},
        {L"NEXT", VK_NEXT},         {L"LEFT", VK_LEFT},
        {L"RIGHT", VK_RIGHT},       {L"UP", VK_UP},
        {L"DOWN", VK_DOWN},         {L"CONTROL", VK_CONTROL},
        {L"LCONTROL", VK_LCONTROL}, {L"RCONTROL", VK_RCONTROL},
        {L"SHIFT", VK_SHIFT},       {L"LSHIFT", VK_LSHIFT},
        {L"RSHIFT", VK_RSHIFT},     {L"MENU", VK_MENU},
        {L"ALT", VK_MENU},          {L"LMENU", VK_LMENU},
        {L"RMENU", VK_RMENU},       {L"LWIN", VK_LWIN},
        {L"RWIN", VK_RWIN},         {L"APPS", VK_APPS},
    };
    if (auto it = names.find(name); it != names.end()) {
        return it->second;
    }
    if (name.size() == 1 && ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'0' && name[0] <= L'9'))) {
        return static_cast<WORD>(name[0]);
    }
    if (name.size() >= 2 && name[0] == L'F') {
        if (auto n = Int(name.c_str() + 1); n && *n >= 1 && *n <= 24) {
            return static_cast<WORD>(VK_F1 + *n - 1);
        }
    }
    if (auto n = Number(name.c_str()); n && *n > 0 && *n < 0xFF) {
        return static_cast<WORD>(*n);
    }
    return std::nullopt;
}

std::wstring Any(const wchar_t* text) {
    return std::wcscmp(text, L"-") == 0 ? std::wstring() : std::wstring(text);
}

HWND Hwnd(const wchar_t* text) {
    auto n = Number(text);
    return n ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(*n)) : nullptr;
}

std::wstring Hex(const void* p) {
    wchar_t buffer[32];
    std::swprintf(buffer, std::size(buffer), L"0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(p)));
    return buffer;
}

int ListWindows(DWORD pid) {
    for (const WindowInfo& w : ListTopLevelWindows(pid)) {
        wchar_t prefix[160];
        std::swprintf(prefix, std::size(prefix), L"%ls %lu %d %ld,%ld,%ld,%ld ", Hex(w.hwnd).c_str(),
                      static_cast<unsigned long>(w.pid), w.visible ? 1 : 0, w.rect.left, w.rect.top, w.rect.right,
                      w.rect.bottom);
        PrintLine(prefix + w.className + L" \"" + w.caption + L"\"");
    }
    return kOk;
}

int Key(const std::wstring& spec) {
    std::vector<WORD> keys;
    size_t start = 0;
    for (;;) {
        const size_t plus = spec.find(L'+', start);
        auto vk = VirtualKey(spec.substr(start, plus == std::wstring::npos ? std::wstring::npos : plus - start));
        if (!vk) {
            return kUsage;
        }
        keys.push_back(*vk);
        if (plus == std::wstring::npos) {
            break;
        }
        start = plus + 1;
    }
    bool ok = true;
    for (size_t i = 0; ok && i + 1 < keys.size(); ++i) {
        ok = KeyDown(keys[i]);
    }
    ok = ok && KeyPress(keys.back());
    for (size_t i = keys.size() - 1; i-- > 0;) {
        ok = KeyUp(keys[i]) && ok;
    }
    return ok ? kOk : kAbsent;
}

int Run(int argc, wchar_t** argv) {
    if (argc < 2) {
        Print(kUsageText, stderr);
        return kUsage;
    }
    const std::wstring command = argv[1];
    const int n = argc - 2;
    wchar_t** a = argv + 2;
    auto result = [](bool ok) { return ok ? kOk : kAbsent; };

    if (command == L"list-windows" && n <= 1) {
        auto pid = n == 1 ? Number(a[0]) : std::optional<unsigned long long>(0);
        return pid ? ListWindows(static_cast<DWORD>(*pid)) : kUsage;
    }
    if (command == L"find-window" && n == 3) {
        auto timeout = Number(a[2]);
        if (!timeout) {
            return kUsage;
        }
        HWND hwnd = FindTopLevelWindow(Any(a[0]), Any(a[1]), static_cast<DWORD>(*timeout));
        if (hwnd == nullptr) {
            return kAbsent;
        }
        PrintLine(Hex(hwnd));
        return kOk;
    }
    if (command == L"wait-gone" && n == 2) {
        auto timeout = Number(a[1]);
        return timeout ? result(WaitWindowGone(Hwnd(a[0]), static_cast<DWORD>(*timeout))) : kUsage;
    }
    if (command == L"key" && n == 1) {
        return Key(a[0]);
    }
    if ((command == L"keydown" || command == L"keyup") && n == 1) {
        auto vk = VirtualKey(a[0]);
        return vk ? result(command == L"keydown" ? KeyDown(*vk) : KeyUp(*vk)) : kUsage;
    }
    if (command == L"type" && n == 1) {
        return result(TypeText(a[0]));
    }
    if ((command == L"move" && n == 2) || (command == L"click" && (n == 2 || n == 3)) ||
        (command == L"drag" && n == 4)) {
        int c[4] = {};
        for (int i = 0; i < (command == L"drag" ? 4 : 2); ++i) {
            auto v = Int(a[i]);
            if (!v) {
                return kUsage;
            }
            c[i] = *v;
        }
        if (command == L"move") {
            return result(MouseMove(c[0], c[1]));
        }
        if (command == L"drag") {
            return result(Drag(c[0], c[1], c[2], c[3]));
        }
        const bool right = n == 3 && std::wcscmp(a[2], L"right") == 0;
        if (n == 3 && !right && std::wcscmp(a[2], L"left") != 0) {
            return kUsage;
        }
        return result(Click(c[0], c[1], right ? MouseButton::Right : MouseButton::Left));
    }
    if (command == L"post" && n >= 2 && n <= 4) {
        auto message = Number(a[1]);
        auto wParam = n >= 3 ? Number(a[2]) : std::optional<unsigned long long>(0);
        auto lParam = n >= 4 ? Number(a[3]) : std::optional<unsigned long long>(0);
        if (!message || !wParam || !lParam) {
            return kUsage;
        }
        return result(
            Post(Hwnd(a[0]), static_cast<UINT>(*message), static_cast<WPARAM>(*wParam), static_cast<LPARAM>(*lParam)));
    }
    if (command == L"clipboard-text" && n == 0) {
        auto text = ReadClipboardText();
        if (!text) {
            return kAbsent;
        }
        PrintLine(*text);
        return kOk;
    }
    if (command == L"clipboard-bitmap" && n == 0) {
        auto bitmap = ReadClipboardBitmap();
        if (!bitmap) {
            return kAbsent;
        }
        PrintLine(std::to_wstring(bitmap->width) + L" " + std::to_wstring(bitmap->height));
        return kOk;
    }
    if (command == L"set-clipboard" && n == 1) {
        return result(SetClipboardText(a[0]));
    }
    if (command == L"msgbox" && n == 2) {
        auto timeout = Number(a[1]);
        if (!timeout) {
            return kUsage;
        }
        HWND box = FindMessageBox(a[0], static_cast<DWORD>(*timeout));
        if (box == nullptr) {
            return kAbsent;
        }
        PrintLine(MessageBoxText(box));
        return kOk;
    }
    if (command == L"press" && (n == 2 || n == 3)) {
        auto id = Int(a[1]);
        auto timeout = n == 3 ? Number(a[2]) : std::optional<unsigned long long>(5000);
        if (!id || !timeout) {
            return kUsage;
        }
        HWND dialog = FindMessageBox(a[0], static_cast<DWORD>(*timeout));
        return result(dialog != nullptr && PressButton(dialog, *id));
    }
    if (command == L"record" && n >= 1) {
        FILE* file = _wfopen(a[0], L"ab");
        if (!file)
            return kAbsent;
        for (int i = 1; i < n; ++i) {
            Print(std::wstring(a[i]) + L"\n", file);
        }
        std::fclose(file);
        return kOk;
    }
    if (command == L"hold-desktop" && n == 0) {
        // Wine closes the desktop, and ends its explorer, a second after its last user leaves; the next program
        // would start it again. Using the desktop and never leaving keeps one explorer for the whole session.
        GetDesktopWindow();
        Sleep(INFINITE);
    }
    Print(kUsageText, stderr);
    return kUsage;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    const int code = Run(argc, argv);
    std::fflush(stdout);
    return code;
}
