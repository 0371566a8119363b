#include "platform/Look.h"

#include "platform/Unique.h"

namespace look {
namespace {
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool HasFace(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcscpy_s(wanted.lfFaceName, face);
    bool found = false;
    ScopedGetDc dc(nullptr);
    EnumFontFamiliesExW(dc.get(), &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}
} // namespace

const wchar_t* UiFaceName() {
    static const bool segoe = HasFace(L"Segoe UI");
    return segoe ? L"Segoe UI" : L"Tahoma";
}

int UiTextHeight() {
    return wcscmp(UiFaceName(), L"Segoe UI") == 0 ? 12 : 11;
}
} // namespace look
