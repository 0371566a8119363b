#include "capture/SavedFileName.h"

std::wstring FormatTimeStamp(const LocalTimeParts& t) {
    return std::to_wstring(t.year) + L"-" + std::to_wstring(t.month) + L"-" + std::to_wstring(t.day) + L"_" +
           std::to_wstring(t.hour) + L"-" + std::to_wstring(t.minute) + L"-" + std::to_wstring(t.second) + L"." +
           std::to_wstring(t.millisecond);
}

std::wstring ExtensionOfFormat(int format) {
    switch (format) {
    case 0:
        return L".jpg";
    case 1:
        return L".png";
    case 2:
        return L".bmp";
    default:
        return L"";
    }
}
