// The settings storage against the real registry of the Wine prefix. Each test runs in a process of its own, so the
// class-level state starts uninitialised every time.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <set>
#include <vector>

#include "base/Texts.h"
#include "history/HistoryStorageBase.h"
#include "hotkeys/HotKeyStorageBase.h"
#include "platform/Registry.h"
#include "settings/AutoStartManager.h"
#include "settings/RegistryError.h"
#include "settings/SettingsStorage.h"
#include "settings/StorageLocation.h"
#include "settings/SystemRandom.h"

namespace {
const std::wstring kKeyPath = L"SOFTWARE\\Glimmet";

class SettingsStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
        SetRegistryErrorReaction([this] { ++registryErrors; });
    }
    void TearDown() override {
        SetRegistryErrorReaction({});
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
    }
    static void Initialize() { SettingsStorageBase::Initialize(HKEY_LOCAL_MACHINE, kKeyPath); }

    static RegistryKey OpenKey() {
        RegistryKey key;
        EXPECT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kKeyPath, RegistryKey::Mode::Create));
        return key;
    }
    static void PutRaw(const std::wstring& name, DWORD type, const void* data, DWORD size) {
        RegistryKey key = OpenKey();
        ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    }
    static void PutString(const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ) {
        PutRaw(name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    static void PutDword(const std::wstring& name, DWORD value) { PutRaw(name, REG_DWORD, &value, sizeof value); }
    static DWORD StoredType(const std::wstring& name) {
        RegistryKey key = OpenKey();
        DWORD type = REG_NONE;
        RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, nullptr);
        return type;
    }
    static bool KeyExists() {
        RegistryKey key;
        return key.Open(HKEY_LOCAL_MACHINE, kKeyPath, RegistryKey::Mode::Write);
    }

    int registryErrors = 0;
};

bool IsUpperHex(const std::wstring& text) {
    for (wchar_t c : text) {
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F')))
            return false;
    }
    return true;
}
} // namespace

TEST_F(SettingsStorageTest, BeforeInitializeReadsGiveDefaultsAndWritesAreDropped) {
    PutDword(L"FileSaveLocation", 3);
    EXPECT_EQ(SettingsStorage::GetFileSaveLocation(), 0);
    EXPECT_TRUE(SettingsStorage::GetCameraSound());
    SettingsStorage::SetJPEGQuality(50);
    SettingsStorage::SetUserDirectory(L"C:\\x");
    EXPECT_EQ(SettingsStorageBase::GetUserString(), L"");
    EXPECT_EQ(SettingsStorageBase::GetUserID(), L"");
    EXPECT_FALSE(OpenKey().HasValue(L"JPEGQuality"));
    EXPECT_FALSE(OpenKey().HasValue(L"UserID"));
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(SettingsStorageTest, FirstUseCreatesKeyAndIdentityThatLaterCallsKeep) {
    Initialize();
    ASSERT_FALSE(KeyExists());
    std::wstring userString = SettingsStorageBase::GetUserString();
    std::wstring id = SettingsStorageBase::GetUserID();
    ASSERT_EQ(id.size(), 16u);
    EXPECT_TRUE(IsUpperHex(id)) << std::string(id.begin(), id.end());
    EXPECT_LE(id[0], L'7');
    EXPECT_LE(id[8], L'7');
    // The test executable has no version resource: the version part is empty.
    EXPECT_EQ(userString, L"ver=&UserID=" + id + L"&affid=00000000&affsid=00000000");
    EXPECT_EQ(SettingsStorageBase::ReadStringValue(L"UserString", L"?"), userString);

    EXPECT_EQ(SettingsStorageBase::GetUserString(), userString);
    EXPECT_EQ(SettingsStorageBase::GetUserID(), id);
    EXPECT_EQ(registryErrors, 0);
}

TEST(SystemRandom, KeysStayInRangeAndDoNotRepeat) {
    std::set<std::uint32_t> keys;
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t key = NextRandomKey();
        EXPECT_LE(key, 2147483646u);
        keys.insert(key);
    }
    EXPECT_GT(keys.size(), 995u);
}

// The administrators' policy value, written in the 64-bit view, comes before the program key's own.
TEST_F(SettingsStorageTest, ServiceUrlOfThePolicyKeyWinsWhenItIsAWebAddress) {
    const wchar_t kPolicyKey[] = L"SOFTWARE\\Policies\\Glimmet";
    auto putPolicy = [&](DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"ServiceUrl", 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    };
    auto dropPolicy = [&] { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kPolicyKey, KEY_WOW64_64KEY, 0); };
    Initialize();
    PutString(L"ServiceUrl", L"http://key.example.test");
    const std::wstring policy = L"https://policy.example.test/";
    const std::wstring ftp = L"ftp://policy.example.test";
    const DWORD number = 7;
    struct Case {
        const char* what;
        DWORD type;
        const void* data;
        DWORD size;
        std::wstring expected;
    } cases[] = {
        {"a web address", REG_SZ, policy.c_str(), static_cast<DWORD>((policy.size() + 1) * 2), policy},
        {"another kind of address", REG_SZ, ftp.c_str(), static_cast<DWORD>((ftp.size() + 1) * 2),
         L"http://key.example.test"},
        {"a number", REG_DWORD, &number, sizeof number, L"http://key.example.test"},
        {"no policy", REG_NONE, nullptr, 0, L"http://key.example.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dropPolicy();
        if (c.type != REG_NONE)
            putPolicy(c.type, c.data, c.size);
        EXPECT_EQ(ReadServiceUrlSetting(), c.expected);
    }
    dropPolicy();
    EXPECT_EQ(registryErrors, 0);
}

TEST(StorageLocation, OnlyARefusedMachineKeyMovesTheProgramToTheUsersKey) {
    EXPECT_FALSE(UseUserKey(MachineKeyAccess::Writable));
    EXPECT_TRUE(UseUserKey(MachineKeyAccess::Refused));
    EXPECT_FALSE(UseUserKey(MachineKeyAccess::OtherFailure)); // the registry error box as before
}

// The three storage classes share one key: whichever Initialize comes first records it for all of them.
TEST(StorageLocation, OneInitializeRecordsTheKeyForEveryStorageClass) {
    EXPECT_FALSE(SettingsStorageBase::IsInitialized());
    EXPECT_EQ(HotKeyStorageBase::GetKeyPath(), L"");
    HistoryStorageBase::Initialize(HKEY_LOCAL_MACHINE, kKeyPath);
    EXPECT_TRUE(SettingsStorageBase::IsInitialized());
    EXPECT_TRUE(HotKeyStorageBase::IsInitialized());
    EXPECT_EQ(SettingsStorageBase::GetRootKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(HotKeyStorageBase::GetRootKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(SettingsStorageBase::GetKeyPath(), kKeyPath);
    EXPECT_EQ(HotKeyStorageBase::GetKeyPath(), kKeyPath + L"\\HotKeys");
    EXPECT_EQ(HistoryStorageBase::GetHistoryKeyPath(), kKeyPath + L"\\History");
}

TEST_F(SettingsStorageTest, EmptyUserIdIsKeptAsItIs) {
    Initialize();
    PutString(L"UserID", L"");
    EXPECT_EQ(SettingsStorageBase::GetUserString(), L"ver=&UserID=&affid=00000000&affsid=00000000");
    EXPECT_EQ(SettingsStorageBase::GetUserID(), L"");
}

TEST_F(SettingsStorageTest, MissingValuesReadAsTheirDefaults) {
    Initialize();
    OpenKey();
    EXPECT_EQ(SettingsStorage::GetFileSaveLocation(), 0);
    EXPECT_EQ(SettingsStorage::GetFileSaveExtension(), 0);
    EXPECT_EQ(SettingsStorage::GetJPEGQuality(), 0);
    EXPECT_EQ(SettingsStorage::GetPNGCompression(), -1);
    EXPECT_EQ(SettingsStorage::GetUserDirectory(), L"");
    EXPECT_FALSE(SettingsStorage::GetOpenFile());
    EXPECT_TRUE(SettingsStorage::GetCameraSound());
    EXPECT_TRUE(SettingsStorage::GetResizeNeeded());
    EXPECT_FALSE(SettingsStorage::GetInstantShot());
    EXPECT_TRUE(SettingsStorage::GetNeedActiveWindowBoarder());
    EXPECT_EQ(SettingsStorageBase::GetUserID(), L"");
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(SettingsStorageTest, ValuesAreStoredWithTheirTypesAndReadBack) {
    Initialize();
    SettingsStorage::SetFileSaveLocation(2);
    SettingsStorage::SetPNGCompression(0);
    SettingsStorage::SetUserDirectory(L"C:\\Снимки");
    SettingsStorage::SetCameraSound(false);
    SettingsStorage::SetOpenFile(true);
    EXPECT_EQ(SettingsStorage::GetFileSaveLocation(), 2);
    EXPECT_EQ(SettingsStorage::GetPNGCompression(), 0); // a stored 0 stays 0
    EXPECT_EQ(SettingsStorage::GetUserDirectory(), L"C:\\Снимки");
    EXPECT_FALSE(SettingsStorage::GetCameraSound());
    EXPECT_TRUE(SettingsStorage::GetOpenFile());
    EXPECT_EQ(StoredType(L"FileSaveLocation"), DWORD(REG_DWORD));
    EXPECT_EQ(StoredType(L"CameraSound"), DWORD(REG_DWORD));
    EXPECT_EQ(StoredType(L"UserDirectory"), DWORD(REG_SZ));
    DWORD stored = 7;
    EXPECT_EQ(OpenKey().ReadDword(L"OpenFile", stored), RegistryKey::Read::Ok);
    EXPECT_EQ(stored, 1u);
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(SettingsStorageTest, ForeignButAcceptedEncodingsRead) {
    Initialize();
    PutDword(L"InstantShot", 42);                                 // any non-zero is true
    PutString(L"UserDirectory", L"%TEMP%\\shots", REG_EXPAND_SZ); // read, not expanded
    PutRaw(L"UserID", REG_SZ, L"ABCDEF", 6 * sizeof(wchar_t));    // stored without its terminator
    EXPECT_TRUE(SettingsStorage::GetInstantShot());
    EXPECT_EQ(SettingsStorage::GetUserDirectory(), L"%TEMP%\\shots");
    EXPECT_EQ(SettingsStorageBase::GetUserID(), L"ABCDEF");
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(SettingsStorageTest, ValueOfAForeignTypeIsARegistryErrorAndTheDefaultStands) {
    Initialize();
    const BYTE blob[3] = {1, 2, 3};
    PutString(L"CameraSound", L"1");
    PutString(L"JPEGQuality", L"80");
    PutDword(L"UserDirectory", 5);
    PutRaw(L"FileSaveLocation", REG_BINARY, blob, sizeof blob);
    PutRaw(L"PNGCompression", REG_QWORD, "\x01\0\0\0\0\0\0\0", 8);

    EXPECT_TRUE(SettingsStorage::GetCameraSound());
    EXPECT_EQ(registryErrors, 1);
    EXPECT_EQ(SettingsStorage::GetJPEGQuality(), 0);
    EXPECT_EQ(registryErrors, 2);
    EXPECT_EQ(SettingsStorage::GetUserDirectory(), L"");
    EXPECT_EQ(registryErrors, 3);
    EXPECT_EQ(SettingsStorage::GetFileSaveLocation(), 0);
    EXPECT_EQ(registryErrors, 4);
    EXPECT_EQ(SettingsStorage::GetPNGCompression(), -1);
    EXPECT_EQ(registryErrors, 5);
}

TEST_F(SettingsStorageTest, DeletedKeyFailsReadsWhileWritesCreateItAgain) {
    Initialize();
    SettingsStorage::SetOpenFile(true);
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str()), ERROR_SUCCESS);

    EXPECT_FALSE(SettingsStorage::GetOpenFile());
    EXPECT_EQ(registryErrors, 1);
    EXPECT_FALSE(KeyExists()); // reads never create the key
    EXPECT_EQ(SettingsStorageBase::GetUserID(), L"");
    EXPECT_EQ(registryErrors, 2);

    SettingsStorage::SetFileSaveExtension(1);
    EXPECT_EQ(registryErrors, 2);
    EXPECT_EQ(SettingsStorage::GetFileSaveExtension(), 1);
}

namespace {
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class AutoStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, run.put(), nullptr);
        RegDeleteValueW(run.get(), ProductNameString.c_str());
        SetRegistryErrorReaction([this] { ++registryErrors; });
    }
    void TearDown() override {
        SetRegistryErrorReaction({});
        RegDeleteValueW(run.get(), ProductNameString.c_str());
    }
    int ValueCount() const {
        DWORD values = 0;
        RegQueryInfoKeyW(run.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr);
        return static_cast<int>(values);
    }

    UniqueHkey run;
    int registryErrors = 0;
};

std::wstring ModulePath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}
} // namespace

TEST_F(AutoStartTest, EnablingTwiceLeavesOneValueWithThisExecutable) {
    int before = ValueCount();
    EXPECT_FALSE(AutoStartManager::IsAutoStart());
    AutoStartManager::SetAutoStart(true);
    AutoStartManager::SetAutoStart(true);
    EXPECT_TRUE(AutoStartManager::IsAutoStart());
    EXPECT_EQ(ValueCount(), before + 1);
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kRunKey, RegistryKey::Mode::Write));
    std::wstring path;
    EXPECT_EQ(key.ReadString(ProductNameString, path), RegistryKey::Read::Ok);
    EXPECT_EQ(path, L"\"" + ModulePath() + L"\""); // quoted, no arguments

    AutoStartManager::SetAutoStart(false);
    EXPECT_FALSE(AutoStartManager::IsAutoStart());
    AutoStartManager::SetAutoStart(false); // the value is already gone: no error
    EXPECT_EQ(ValueCount(), before);
    EXPECT_EQ(registryErrors, 0);
}

// The setup's start for every user: on in the menu; removable by whoever may write the machine's Run key, locked
// (greyed, and left alone) for anyone else.
TEST_F(AutoStartTest, TheMachinesValueCountsAndOnlyAUserWhoMayWriteItRemovesIt) {
    UniqueHkey machine;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, machine.put(), nullptr),
        ERROR_SUCCESS);
    const std::wstring path = L"C:\\Program Files\\Glimmet\\Glimmet.exe";
    auto setMachineValue = [&] {
        RegSetValueExW(machine.get(), ProductNameString.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    };
    auto machineValueThere = [&] {
        return RegQueryValueExW(machine.get(), ProductNameString.c_str(), nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    };

    setMachineValue();
    EXPECT_TRUE(AutoStartManager::IsAutoStart());
    EXPECT_FALSE(AutoStartManager::IsMachineAutoStartLocked());
    AutoStartManager::SetAutoStart(false);
    EXPECT_FALSE(machineValueThere());
    EXPECT_FALSE(AutoStartManager::IsAutoStart());

    // Read-only for everyone, as a standard user has it; the key's own rights come back afterwards.
    setMachineValue();
    DWORD size = 0;
    RegGetKeySecurity(machine.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> original(size);
    ASSERT_EQ(RegGetKeySecurity(machine.get(), DACL_SECURITY_INFORMATION, original.data(), &size), ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    ASSERT_TRUE(
        ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly, nullptr));
    EXPECT_EQ(RegSetKeySecurity(machine.get(), DACL_SECURITY_INFORMATION, readOnly), ERROR_SUCCESS);
    LocalFree(readOnly);
    EXPECT_TRUE(AutoStartManager::IsAutoStart());
    EXPECT_TRUE(AutoStartManager::IsMachineAutoStartLocked());
    AutoStartManager::SetAutoStart(false);
    EXPECT_TRUE(machineValueThere());
    EXPECT_EQ(RegSetKeySecurity(machine.get(), DACL_SECURITY_INFORMATION, original.data()), ERROR_SUCCESS);

    RegDeleteValueW(machine.get(), ProductNameString.c_str());
    EXPECT_FALSE(AutoStartManager::IsMachineAutoStartLocked());
    EXPECT_EQ(registryErrors, 0);
}

TEST_F(AutoStartTest, StoredValuesReadAsTheyAre) {
    // An empty path is off; any other path is on, even one of a moved program.
    RegSetValueExW(run.get(), ProductNameString.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), 2);
    EXPECT_FALSE(AutoStartManager::IsAutoStart());
    const wchar_t moved[] = L"C:\\old\\Glimmet.exe";
    RegSetValueExW(run.get(), ProductNameString.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(moved), sizeof moved);
    EXPECT_TRUE(AutoStartManager::IsAutoStart());
    EXPECT_EQ(registryErrors, 0);

    DWORD number = 1;
    RegSetValueExW(run.get(), ProductNameString.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
    EXPECT_FALSE(AutoStartManager::IsAutoStart());
    EXPECT_EQ(registryErrors, 1);
}
