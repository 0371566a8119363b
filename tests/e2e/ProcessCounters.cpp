#include "ProcessCounters.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "TestDriver.h"

namespace e2e {

namespace {

using QuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
using QueryInformationProcess = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

constexpr ULONG kSystemHandleInformation = 16;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

template <class F> F NtdllFunction(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// One row of SystemHandleInformation, as a 32-bit process receives it.
struct SystemHandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
};

// Every open handle of the system lists its owner; the process's own are counted.
std::uint64_t CountHandlesOf(DWORD pid, bool& ok) {
    auto query = NtdllFunction<QuerySystemInformation>("NtQuerySystemInformation");
    std::vector<char> buffer(1 << 20);
    NTSTATUS status;
    while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), nullptr)) ==
           kInfoLengthMismatch)
        buffer.resize(buffer.size() * 2);
    ok = status == 0;
    if (!ok)
        return 0;
    const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
    const auto* entries = reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
    std::uint64_t mine = 0;
    for (ULONG i = 0; i < count; ++i)
        mine += entries[i].ownerPid == pid;
    return mine;
}

// Wine keeps each process's GDI objects in a table that the process's PEB points to (GdiSharedHandleTable, at 0x94
// in a 32-bit PEB): 65536 entries of 24 bytes, an entry in use having a non-zero type. Read from outside, it counts
// what GetGuiResources would. The layout is Wine's; Windows answers GetGuiResources and never gets here.
#pragma pack(push, 1)
struct WineGdiEntry {
    std::uint64_t object;
    std::uint32_t owner;
    std::uint16_t unique;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint64_t userPointer;
};
#pragma pack(pop)
static_assert(sizeof(WineGdiEntry) == 24, "Wine's GDI_HANDLE_ENTRY");
constexpr size_t kWineGdiEntries = 0x10000;
constexpr size_t kGdiTableOffsetInPeb32 = 0x94;

std::uint64_t CountWineGdiObjects(HANDLE process, bool& ok) {
    ok = false;
    auto query = NtdllFunction<QueryInformationProcess>("NtQueryInformationProcess");
    PROCESS_BASIC_INFORMATION basic{};
    if (query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 || !basic.PebBaseAddress)
        return 0;
    DWORD table = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const char*>(basic.PebBaseAddress) + kGdiTableOffsetInPeb32,
                           &table, sizeof table, nullptr) ||
        table == 0)
        return 0;
    std::vector<WineGdiEntry> entries(kWineGdiEntries);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<ULONG_PTR>(table)), entries.data(),
                           entries.size() * sizeof(WineGdiEntry), nullptr))
        return 0;
    ok = true;
    return static_cast<std::uint64_t>(
        std::count_if(entries.begin(), entries.end(), [](const WineGdiEntry& e) { return e.type != 0; }));
}

struct WindowCount {
    DWORD pid;
    std::uint64_t count = 0;
};

BOOL CALLBACK CountChild(HWND, LPARAM counter) {
    ++reinterpret_cast<WindowCount*>(counter)->count;
    return TRUE;
}

void CountWindowAndChildren(HWND window, WindowCount& counter) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != counter.pid)
        return;
    ++counter.count;
    EnumChildWindows(window, &CountChild, reinterpret_cast<LPARAM>(&counter));
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM counter) {
    CountWindowAndChildren(window, *reinterpret_cast<WindowCount*>(counter));
    return TRUE;
}

// The windows of the process, hidden and message-only ones included: the USER objects that can be seen from outside.
std::uint64_t CountWindowsOf(DWORD pid) {
    WindowCount counter{pid};
    EnumWindows(&CountTopLevel, reinterpret_cast<LPARAM>(&counter));
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr))
        CountWindowAndChildren(window, counter);
    return counter.count;
}

// Committed private memory, region by region: what the private-bytes counter reports on Windows.
std::uint64_t CommittedPrivateBytes(HANDLE process) {
    std::uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    const char* address = nullptr;
    while (VirtualQueryEx(process, address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return total;
}

} // namespace

ProcessFigures SampleProcess(HANDLE process, DWORD pid) {
    ProcessFigures f;
    bool ok = true;

    f.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    f.gdiSource = L"GetGuiResources";
    if (f.gdiObjects == 0 && UnderWine()) {
        bool read = false;
        f.gdiObjects = CountWineGdiObjects(process, read);
        f.gdiSource = L"Wine's GDI handle table";
        ok = ok && read;
    }

    f.userObjects = GetGuiResources(process, GR_USEROBJECTS);
    f.userSource = L"GetGuiResources";
    if (f.userObjects == 0) {
        f.userObjects = CountWindowsOf(pid);
        f.userSource = L"windows of the process";
    }

    DWORD handles = 0;
    f.handleSource = L"GetProcessHandleCount";
    if (GetProcessHandleCount(process, &handles) && handles != 0) {
        f.handles = handles;
    } else {
        bool read = false;
        f.handles = CountHandlesOf(pid, read);
        f.handleSource = L"system handle list";
        ok = ok && read;
    }

    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    const bool counters =
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory) != FALSE;
    f.workingSet = counters ? memory.WorkingSetSize : 0;
    f.privateSource = L"PrivateUsage";
    if (counters && memory.PrivateUsage != 0) {
        f.privateBytes = memory.PrivateUsage;
    } else {
        f.privateBytes = CommittedPrivateBytes(process);
        f.privateSource = L"committed private regions";
    }
    f.complete = ok && f.gdiObjects != 0 && f.userObjects != 0 && f.handles != 0 && f.privateBytes != 0;
    return f;
}

ProcessFigures SettledFigures(HANDLE process, DWORD pid, int samples, DWORD gapMs) {
    ProcessFigures least = SampleProcess(process, pid);
    for (int i = 1; i < samples; ++i) {
        testdriver::PumpMessages(gapMs); // the test's own windows keep painting meanwhile
        const ProcessFigures next = SampleProcess(process, pid);
        least.gdiObjects = std::min(least.gdiObjects, next.gdiObjects);
        least.userObjects = std::min(least.userObjects, next.userObjects);
        least.handles = std::min(least.handles, next.handles);
        least.privateBytes = std::min(least.privateBytes, next.privateBytes);
        least.workingSet = std::min(least.workingSet, next.workingSet);
        least.complete = least.complete && next.complete;
    }
    return least;
}

std::string Describe(const ProcessFigures& f) {
    std::ostringstream out;
    out << "GDI " << f.gdiObjects << ", USER " << f.userObjects << ", handles " << f.handles << ", private "
        << f.privateBytes / 1024 << " KiB, working set " << f.workingSet / 1024 << " KiB";
    return out.str();
}

} // namespace e2e
