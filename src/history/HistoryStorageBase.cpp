#include "history/HistoryStorageBase.h"

#include "history/HistoryKeyName.h"
#include "platform/Registry.h"
#include "settings/RegistryError.h"

HKEY HistoryStorageBase::rootKey_ = nullptr;
std::wstring HistoryStorageBase::keyPath_;
bool HistoryStorageBase::initialized_ = false;

namespace {
const std::wstring kHistorySubkey = L"History";

REGSAM Rights(bool full) {
    return full ? RegistryKey::kWriteAccess : RegistryKey::kReadAccess;
}

// Both enumerations read names into one buffer as long as the longest name the key reports.
template <class Enumerate>
bool ListNames(HKEY key, bool values, std::vector<std::wstring>& names, Enumerate enumerate) {
    DWORD subkeys = 0, longestSubkey = 0, valueCount = 0, longestValue = 0;
    if (!key || RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &valueCount,
                                 &longestValue, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD count = values ? valueCount : subkeys;
    std::vector<wchar_t> buffer((values ? longestValue : longestSubkey) + 2);
    names.reserve(names.size() + count);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        LSTATUS status = enumerate(key, index, buffer.data(), &length);
        if (status == ERROR_NO_MORE_ITEMS)
            return true;
        if (status == ERROR_MORE_DATA) {
            // A longer name appeared since the size query: ask again with room for it.
            buffer.resize(buffer.size() * 2 + 256);
            --index;
            continue;
        }
        if (status != ERROR_SUCCESS)
            return false;
        names.emplace_back(buffer.data(), length);
    }
}
} // namespace

void HistoryStorageBase::Initialize(HKEY root, const std::wstring& keyPath) {
    rootKey_ = root;
    keyPath_ = keyPath;
    initialized_ = true;
}

bool HistoryStorageBase::IsInitialized() {
    return initialized_;
}
HKEY HistoryStorageBase::GetRootKey() {
    return initialized_ ? rootKey_ : nullptr;
}

std::wstring HistoryStorageBase::GetHistoryKeyPath() {
    return initialized_ ? keyPath_ + L"\\" + kHistorySubkey : std::wstring();
}

std::wstring HistoryStorageBase::GetEntryKeyPath(const std::wstring& entryKeyName) {
    return initialized_ ? keyPath_ + L"\\" + kHistorySubkey + L"\\" + entryKeyName : std::wstring();
}

std::wstring HistoryStorageBase::UploadTimeToKeyName(double uploadTime) {
    return ::UploadTimeToKeyName(uploadTime);
}

void HistoryStorageBase::ShowRegistryError() {
    ReportRegistryError();
}

HistoryStorageBase::Opened HistoryStorageBase::OpenHistory(Access access) {
    LSTATUS status =
        RegOpenKeyExW(rootKey_, GetHistoryKeyPath().c_str(), 0, Rights(access == Access::Full), history_.put());
    if (status == ERROR_SUCCESS)
        return Opened::Ok;
    history_.release();
    return status == ERROR_FILE_NOT_FOUND ? Opened::Missing : Opened::Failed;
}

HistoryStorageBase::Opened HistoryStorageBase::OpenEntry(const std::wstring& name, Access access,
                                                         UniqueHkey& entry) const {
    if (!history_)
        return Opened::Failed;
    LSTATUS status = RegOpenKeyExW(history_.get(), name.c_str(), 0, Rights(access == Access::Full), entry.put());
    if (status == ERROR_SUCCESS)
        return Opened::Ok;
    entry.release();
    return status == ERROR_FILE_NOT_FOUND ? Opened::Missing : Opened::Failed;
}

bool HistoryStorageBase::CreateEntry(const std::wstring& name, UniqueHkey& entry) {
    LSTATUS status = RegCreateKeyExW(rootKey_, GetEntryKeyPath(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     RegistryKey::kWriteAccess, nullptr, entry.put(), nullptr);
    if (status == ERROR_SUCCESS)
        return true;
    entry.release();
    return false;
}

bool HistoryStorageBase::ListEntryNames(std::vector<std::wstring>& names) const {
    return ListNames(history_.get(), false, names, [](HKEY key, DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

bool HistoryStorageBase::ListValueNames(std::vector<std::wstring>& names) const {
    return ListNames(history_.get(), true, names, [](HKEY key, DWORD index, wchar_t* name, DWORD* length) {
        return RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
    });
}

bool HistoryStorageBase::CountEntries(DWORD& count) const {
    return history_ && RegQueryInfoKeyW(history_.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool HistoryStorageBase::DeleteEntry(const std::wstring& name) const {
    return history_ && !name.empty() && RegDeleteTreeW(history_.get(), name.c_str()) == ERROR_SUCCESS;
}
