#include "history/HistoryStorageBase.h"

#include "history/HistoryKeyName.h"
#include "settings/RegistryError.h"
#include "settings/StorageLocation.h"

namespace {
const std::wstring kHistorySubkey = L"History";

RegistryKey::Mode ModeOf(bool full) {
    return full ? RegistryKey::Mode::Write : RegistryKey::Mode::Read;
}
} // namespace

void HistoryStorageBase::Initialize(HKEY root, const std::wstring& keyPath) {
    RecordStorageKey(root, keyPath);
}

bool HistoryStorageBase::IsInitialized() {
    return IsStorageKeyRecorded();
}
HKEY HistoryStorageBase::GetRootKey() {
    return StorageKeyRoot();
}

std::wstring HistoryStorageBase::GetHistoryKeyPath() {
    return StorageKeyPath(kHistorySubkey);
}

std::wstring HistoryStorageBase::GetEntryKeyPath(const std::wstring& entryKeyName) {
    return IsInitialized() ? GetHistoryKeyPath() + L"\\" + entryKeyName : std::wstring();
}

std::wstring HistoryStorageBase::UploadTimeToKeyName(double uploadTime) {
    return ::UploadTimeToKeyName(uploadTime);
}

void HistoryStorageBase::ShowRegistryError() {
    ReportRegistryError();
}

HistoryStorageBase::Opened HistoryStorageBase::OpenHistory(Access access) {
    return history_.TryOpen(GetRootKey(), GetHistoryKeyPath(), ModeOf(access == Access::Full));
}

HistoryStorageBase::Opened HistoryStorageBase::OpenEntry(const std::wstring& name, Access access,
                                                         RegistryKey& entry) const {
    if (!history_.IsOpen())
        return Opened::Failed;
    return entry.TryOpen(history_.get(), name, ModeOf(access == Access::Full));
}

bool HistoryStorageBase::CreateEntry(const std::wstring& name, RegistryKey& entry) {
    return entry.Open(GetRootKey(), GetEntryKeyPath(name), RegistryKey::Mode::Create);
}
