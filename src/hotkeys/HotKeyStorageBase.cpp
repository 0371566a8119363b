#include "hotkeys/HotKeyStorageBase.h"

#include "platform/Registry.h"
#include "settings/RegistryError.h"

HKEY HotKeyStorageBase::rootKey_ = nullptr;
std::wstring HotKeyStorageBase::keyPath_;
bool HotKeyStorageBase::initialized_ = false;

namespace {
const std::wstring kSubkey = L"HotKeys";
const std::wstring kCareLeftOrRightValue = L"CareLeftOrRightServiceKey";

bool OpenForWriting(RegistryKey& key) {
    if (key.Open(HotKeyStorageBase::GetRootKey(), HotKeyStorageBase::GetKeyPath(), RegistryKey::Mode::Create))
        return true;
    HotKeyStorageBase::ShowRegistryError();
    return false;
}

// A missing value keeps the default; one of a foreign type (a number where a text belongs), or a failed read, is a
// registry error.
template <class T> void Accept(RegistryKey::Read outcome, const T& readValue, T& result) {
    if (outcome == RegistryKey::Read::Ok)
        result = readValue;
    else if (outcome != RegistryKey::Read::Missing)
        HotKeyStorageBase::ShowRegistryError();
}
} // namespace

void HotKeyStorageBase::Initialize(HKEY root, const std::wstring& keyPath) {
    rootKey_ = root;
    keyPath_ = keyPath;
    initialized_ = true;
}

bool HotKeyStorageBase::IsInitialized() {
    return initialized_;
}
std::wstring HotKeyStorageBase::GetKeyPath() {
    return initialized_ ? keyPath_ + L"\\" + kSubkey : std::wstring();
}
HKEY HotKeyStorageBase::GetRootKey() {
    return initialized_ ? rootKey_ : nullptr;
}

bool HotKeyStorageBase::WriteCareLeftOrRightServiceKey(bool value) {
    if (!initialized_)
        return false;
    RegistryKey key;
    if (OpenForWriting(key) && !key.WriteDword(kCareLeftOrRightValue, value ? 1 : 0))
        ShowRegistryError();
    return true;
}

bool HotKeyStorageBase::ReadCareLeftOrRightServiceKey() {
    if (!initialized_)
        return false;
    RegistryKey key;
    if (!key.Open(rootKey_, GetKeyPath(), RegistryKey::Mode::Read))
        return true;
    DWORD stored = 0;
    DWORD result = 1;
    Accept(key.ReadDword(kCareLeftOrRightValue, stored), stored, result);
    return result != 0;
}

bool HotKeyStorageBase::WriteStringValue(const std::wstring& name, const std::wstring& value) {
    if (!initialized_)
        return false;
    RegistryKey key;
    if (OpenForWriting(key) && !key.WriteString(name, value))
        ShowRegistryError();
    return true;
}

std::wstring HotKeyStorageBase::ReadStringValue(const std::wstring& name) {
    if (!initialized_)
        return {};
    RegistryKey key;
    if (!key.Open(rootKey_, GetKeyPath(), RegistryKey::Mode::Read))
        return {};
    std::wstring stored;
    std::wstring result;
    Accept(key.ReadString(name, stored), stored, result);
    return result;
}

void HotKeyStorageBase::ShowRegistryError() {
    ReportRegistryError();
}
