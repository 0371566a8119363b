// GetItems of a long history under Wine, against a plain enumeration of the same entry keys in the same run: open
// "History", and for every subkey open it, query its five values into fixed buffers and close it. Every tenth record
// has a comment file. Prints figures and the ratio; fails on nothing. Uses a key and folder of its own.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "PerformanceClock.h"
#include "history/HistoryStorage.h"
#include "settings/RegistryError.h"

namespace {
const std::wstring kKeyPath = L"SOFTWARE\\GlimmetHistoryBench";
constexpr int kRecords = 10000;
constexpr int kRuns = 5;

using bench::NowMs;

std::wstring Folder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"GlimmetHistoryBench";
}

void EmptyFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// What any reader of these keys must at least do. Returns the number of entries read.
int PlainEnumeration() {
    HKEY history = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History").c_str(), 0, KEY_READ, &history) != ERROR_SUCCESS)
        return 0;
    const wchar_t* const names[] = {L"ImageID", L"URL", L"Key", L"UploadTime", L"PreviewPicturePath"};
    int read = 0;
    wchar_t name[64];
    BYTE data[1024];
    for (DWORD index = 0;; ++index) {
        DWORD length = 64;
        if (RegEnumKeyExW(history, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY entry = nullptr;
        if (RegOpenKeyExW(history, name, 0, KEY_READ, &entry) != ERROR_SUCCESS)
            continue;
        for (const wchar_t* value : names) {
            DWORD type = 0, size = sizeof data;
            RegQueryValueExW(entry, value, nullptr, &type, data, &size);
        }
        RegCloseKey(entry);
        ++read;
    }
    RegCloseKey(history);
    return read;
}

// What one registry call costs here, to read the figures above against: a value query, an open and close of an
// entry key, and the enumeration of the first and of the last subkey.
void PrintCallCosts() {
    HKEY history = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kKeyPath + L"\\History").c_str(), 0, KEY_READ, &history) != ERROR_SUCCESS)
        return;
    constexpr int kCalls = 5000;
    wchar_t name[64];
    DWORD length = 64;
    RegEnumKeyExW(history, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    HKEY entry = nullptr;
    RegOpenKeyExW(history, name, 0, KEY_READ, &entry);
    BYTE data[1024];
    double start = NowMs();
    for (int i = 0; i < kCalls; ++i) {
        DWORD size = sizeof data;
        RegQueryValueExW(entry, L"URL", nullptr, nullptr, data, &size);
    }
    const double query = (NowMs() - start) * 1000 / kCalls;
    RegCloseKey(entry);
    start = NowMs();
    for (int i = 0; i < kCalls; ++i) {
        if (RegOpenKeyExW(history, name, 0, KEY_READ, &entry) == ERROR_SUCCESS)
            RegCloseKey(entry);
    }
    const double openClose = (NowMs() - start) * 1000 / kCalls;
    double enumerate[2] = {};
    const DWORD indices[2] = {0, kRecords - 1};
    for (int which = 0; which < 2; ++which) {
        start = NowMs();
        for (int i = 0; i < kCalls; ++i) {
            length = 64;
            RegEnumKeyExW(history, indices[which], name, &length, nullptr, nullptr, nullptr, nullptr);
        }
        enumerate[which] = (NowMs() - start) * 1000 / kCalls;
    }
    RegCloseKey(history);
    std::printf("one call: value query %.1f us, entry open+close %.1f us, enumerate subkey 0 %.1f us, "
                "subkey %d %.1f us\n",
                query, openClose, enumerate[0], kRecords - 1, enumerate[1]);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int wmain() {
    int registryErrors = 0;
    SetRegistryErrorReaction([&registryErrors] { ++registryErrors; });
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
    const std::wstring folder = Folder();
    CreateDirectoryW(folder.c_str(), nullptr);
    EmptyFolder(folder);
    HistoryStorageBase::Initialize(HKEY_LOCAL_MACHINE, kKeyPath);
    HistoryStorage::SetPicturesFolder(folder);

    double start = NowMs();
    for (int i = 0; i < kRecords; ++i) {
        HistoryStorageItem item;
        item.UploadTime = 46000.0 + i / 1440.0; // a minute apart
        item.ImageID = L"img" + std::to_wstring(100000 + i);
        item.URL = L"http://127.0.0.1:8765/file/" + item.ImageID;
        item.Key = std::to_wstring(1000000000 + i * 7);
        if (i % 10 == 0)
            item.Comment = L"comment number " + std::to_wstring(i) + L"\r\n";
        if (!HistoryStorage::AddItem(item))
            std::printf("AddItem %d failed\n", i);
    }
    std::printf("AddItem x %d: %.0f ms\n", kRecords, NowMs() - start);

    std::vector<double> plain, getItems;
    size_t items = 0;
    int plainCount = 0;
    for (int run = 0; run < kRuns; ++run) {
        start = NowMs();
        plainCount = PlainEnumeration();
        plain.push_back(NowMs() - start);

        HistoryStorageItems records;
        start = NowMs();
        HistoryStorage::GetItems(records);
        getItems.push_back(NowMs() - start);
        items = records.size();
    }
    const double plainMedian = Median(plain), getItemsMedian = Median(getItems);
    std::printf("plain enumeration: %d entries, median %.1f ms, best %.1f ms\n", plainCount, plainMedian,
                *std::min_element(plain.begin(), plain.end()));
    std::printf("GetItems:          %zu records, median %.1f ms, best %.1f ms\n", items, getItemsMedian,
                *std::min_element(getItems.begin(), getItems.end()));
    std::printf("GetItems / plain: %.2fx (goal within 1.5x); registry errors: %d\n", getItemsMedian / plainMedian,
                registryErrors);
    bench::Line("history GetItems of " + std::to_string(items) + " records (Wine)", getItemsMedian, "ms",
                "plain enumeration of the same entry keys", plainMedian, "<= 1.50");

    PrintCallCosts();

    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
    EmptyFolder(folder);
    RemoveDirectoryW(folder.c_str());
    return 0;
}
