#include "platform/Shell.h"

#include <shellapi.h>

#include "base/WebAddress.h"

bool OpenWebAddress(HWND owner, const std::wstring& address) {
    if (!IsWebAddress(address))
        return false;
    auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}
