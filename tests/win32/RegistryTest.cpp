// RegistryKey against the Wine prefix's registry, in a key of its own below HKEY_CURRENT_USER.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace {
const std::wstring kKeyPath = L"Software\\GlimmetRegistryKeyTest";

class RegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kKeyPath.c_str());
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKeyPath, RegistryKey::Mode::Create));
    }
    void TearDown() override {
        key.Close();
        RegDeleteTreeW(HKEY_CURRENT_USER, kKeyPath.c_str());
    }
    void PutRaw(const std::wstring& name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(RegSetValueExW(key.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    }

    RegistryKey key;
};

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}
} // namespace

TEST_F(RegistryKeyTest, TextsReadUpToTheirFirstTerminatorWhateverTheirLength) {
    const std::wstring longText(3000, L'x'); // well past the first buffer of a read
    const std::wstring twoTexts(L"first\0second", 12);
    struct Case {
        const char* what;
        DWORD type;
        std::wstring stored; // the bytes as stored, without a terminator unless written in
        DWORD extraBytes;    // an odd byte after them
        RegistryKey::Read outcome;
        std::wstring text;
    } cases[] = {
        {"terminated", REG_SZ, std::wstring(L"C:\\x\0", 5), 0, RegistryKey::Read::Ok, L"C:\\x"},
        {"without its terminator", REG_SZ, L"ABCDEF", 0, RegistryKey::Read::Ok, L"ABCDEF"},
        {"several texts", REG_SZ, twoTexts, 0, RegistryKey::Read::Ok, L"first"},
        {"not expanded", REG_EXPAND_SZ, L"%TEMP%\\shots", 0, RegistryKey::Read::Ok, L"%TEMP%\\shots"},
        {"long", REG_SZ, longText, 0, RegistryKey::Read::Ok, longText},
        {"an odd byte count", REG_SZ, L"abc", 1, RegistryKey::Read::Ok, L"abc"},
        {"empty", REG_SZ, L"", 0, RegistryKey::Read::Ok, L""},
        {"a number", REG_DWORD, L"ab", 0, RegistryKey::Read::WrongType, L"kept"},
        {"long binary data", REG_BINARY, longText, 0, RegistryKey::Read::WrongType, L"kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes(c.stored.size() * sizeof(wchar_t) + c.extraBytes, 0);
        std::memcpy(bytes.data(), c.stored.data(), c.stored.size() * sizeof(wchar_t));
        PutRaw(L"value", c.type, bytes.data(), static_cast<DWORD>(bytes.size()));
        std::wstring text = L"kept";
        DWORD type = REG_NONE;
        EXPECT_EQ(key.ReadString(L"value", text, &type), c.outcome);
        EXPECT_EQ(text, c.text) << Narrow(text.substr(0, 40));
        EXPECT_EQ(type, c.outcome == RegistryKey::Read::Ok ? c.type : DWORD(REG_NONE));
    }
    std::wstring text = L"kept";
    EXPECT_EQ(key.ReadString(L"missing", text), RegistryKey::Read::Missing);
    EXPECT_EQ(text, L"kept");
}

TEST_F(RegistryKeyTest, BinaryValuesReadOnlyAtTheirExactSize) {
    const double time = 41600.5;
    ASSERT_TRUE(key.WriteBinary(L"time", &time, sizeof time));
    double read = 0;
    EXPECT_EQ(key.ReadBinary(L"time", &read, sizeof read), RegistryKey::Read::Ok);
    EXPECT_EQ(read, time);

    const BYTE nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        const char* what;
        DWORD type;
        DWORD size;
        RegistryKey::Read outcome;
    } cases[] = {
        {"four bytes", REG_BINARY, 4, RegistryKey::Read::WrongType},
        {"nine bytes", REG_BINARY, 9, RegistryKey::Read::WrongType},
        {"eight bytes of another type", REG_QWORD, 8, RegistryKey::Read::WrongType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutRaw(L"time", c.type, nine, c.size);
        double untouched = 7;
        EXPECT_EQ(key.ReadBinary(L"time", &untouched, sizeof untouched), c.outcome);
        EXPECT_EQ(untouched, 7);
    }
    EXPECT_EQ(key.ReadBinary(L"missing", &read, sizeof read), RegistryKey::Read::Missing);
}

TEST_F(RegistryKeyTest, SubkeysAreOpenedListedCountedCopiedAndDeleted) {
    RegistryKey child;
    EXPECT_EQ(child.TryOpen(key.get(), L"b", RegistryKey::Mode::Read), RegistryKey::Opened::Missing);
    EXPECT_FALSE(child.IsOpen());
    ASSERT_TRUE(child.Open(key.get(), L"b\\deep", RegistryKey::Mode::Create)); // with the key on its way
    ASSERT_TRUE(child.WriteDword(L"n", 5));
    ASSERT_TRUE(child.Open(key.get(), L"a", RegistryKey::Mode::Create));
    ASSERT_TRUE(key.WriteString(L"v1", L"x"));
    ASSERT_TRUE(key.WriteString(L"v2", L"y"));
    EXPECT_EQ(child.TryOpen(key.get(), L"b", RegistryKey::Mode::Read), RegistryKey::Opened::Ok);

    std::vector<std::wstring> names{L"kept"};
    ASSERT_TRUE(key.ListSubkeyNames(names));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"kept", L"a", L"b"}));
    names.clear();
    ASSERT_TRUE(key.ListValueNames(names));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"v1", L"v2"}));
    DWORD count = 0;
    ASSERT_TRUE(key.CountSubkeys(count));
    EXPECT_EQ(count, 2u);

    RegistryKey copy;
    ASSERT_TRUE(copy.Open(key.get(), L"a", RegistryKey::Mode::Write));
    ASSERT_TRUE(child.CopyTreeInto(copy));
    DWORD n = 0;
    RegistryKey deep;
    ASSERT_TRUE(deep.Open(copy.get(), L"deep", RegistryKey::Mode::Read));
    EXPECT_EQ(deep.ReadDword(L"n", n), RegistryKey::Read::Ok);
    EXPECT_EQ(n, 5u);
    deep.Close();
    copy.Close();
    child.Close();

    EXPECT_FALSE(key.DeleteSubtree(L"")) << "would empty the key itself";
    EXPECT_FALSE(key.DeleteSubtree(L"none"));
    EXPECT_TRUE(key.DeleteSubtree(L"b"));
    ASSERT_TRUE(key.CountSubkeys(count));
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(key.HasValue(L"v1"));
    EXPECT_TRUE(key.DeleteValue(L"v1"));
    EXPECT_TRUE(key.DeleteValue(L"v1")) << "already gone";
    EXPECT_FALSE(key.HasValue(L"v1"));
}

TEST_F(RegistryKeyTest, ChangeBelowTheWatchedKeySignalsTheEvent) {
    RegistryKey child;
    ASSERT_TRUE(child.Open(key.get(), L"child", RegistryKey::Mode::Create));
    RegistryKey watched;
    ASSERT_EQ(watched.OpenWithRights(HKEY_CURRENT_USER, kKeyPath, KEY_NOTIFY), RegistryKey::Opened::Ok);
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(watched.NotifyChanges(event, REG_NOTIFY_CHANGE_LAST_SET));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(child.WriteString(L"v", L"changed"));
    EXPECT_EQ(WaitForSingleObject(event, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(event);
    event = nullptr;

    RegistryKey closed;
    std::wstring text;
    EXPECT_FALSE(closed.NotifyChanges(event, REG_NOTIFY_CHANGE_LAST_SET));
    EXPECT_EQ(closed.ReadString(L"v", text), RegistryKey::Read::Failed);
}
