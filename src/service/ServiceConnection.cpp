#include "service/ServiceConnection.h"

#include "base/Texts.h"
#include "platform/Functions.h"
#include "platform/Shell.h"
#include "platform/Utils.h"
#include "settings/SettingsStorageBase.h"
#include "settings/SystemRandom.h"

ServiceConnection::ServiceConnection(const std::wstring& baseUrl)
    : transport_(ProductNameString + L"/" + GetFileVersionString()),
      client_(baseUrl, transport_, static_cast<RequestIdentity&>(*this), static_cast<RequestPrompts&>(*this)) {}

std::wstring ServiceConnection::UserId() {
    return SettingsStorageBase::GetUserID();
}

std::uint32_t ServiceConnection::NextUploadKey() {
    return NextRandomKey();
}

void ServiceConnection::ShowWarning(const std::wstring& caption, const std::wstring& text) {
    if (!transport_.Cancelled())
        ShowServiceWarning(caption, text);
}

void ServiceConnection::OpenWebAddress(const std::wstring& address) {
    ::OpenWebAddress(nullptr, address);
}
