// The process tree that RunToEnd waits on. Thread and process ids come from one pool, and an id is handed out again
// once its owner is gone: a process whose parent ended long ago (in a Wine prefix, its service manager) names an id
// that a later installer may hold, and must not be taken for that installer's child.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ReleaseSupport.h"
#include "TestDriver.h"

namespace {
using namespace release;

constexpr DWORD kPoolWalkMs = 30000;

DWORD WINAPI EndAtOnce(void*) {
    return 0;
}

// Takes one id from the pool and gives it back: a thread that starts and ends.
DWORD TakeAndReturnId() {
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &EndAtOnce, nullptr, 0, &id);
    if (!thread)
        return 0;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return id;
}

// A process that never runs (this test program, suspended), started by `parent` when one is given.
HANDLE StartSuspended(HANDLE parent = nullptr) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> buffer(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    DWORD flags = CREATE_SUSPENDED;
    if (parent) {
        if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size) ||
            !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent, sizeof parent,
                                       nullptr, nullptr))
            return nullptr;
        startup.lpAttributeList = attributes;
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                        &startup.StartupInfo, &info);
    if (parent)
        DeleteProcThreadAttributeList(attributes);
    if (!started)
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

void End(HANDLE process) {
    if (process) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
}

// A suspended process with the given id, started once the pool hands that id out again, or null at the deadline.
// The pool hands freed ids out oldest first: walk it until `id` comes round and note the id before it; on the next
// round, the id after that one is `id` again.
HANDLE StartWithId(DWORD id, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + testdriver::Scaled(timeoutMs);
    while (GetTickCount64() < deadline) {
        DWORD before = 0;
        for (DWORD last = 0, taken = 0; taken != id && GetTickCount64() < deadline; last = taken) {
            taken = TakeAndReturnId();
            before = last;
        }
        while (before != 0 && TakeAndReturnId() != before && GetTickCount64() < deadline) {
        }
        HANDLE process = StartSuspended();
        if (process && GetProcessId(process) == id)
            return process;
        End(process);
    }
    return nullptr;
}

TEST(ProcessTree, AnOlderProcessNamingAParentWhoseIdALaterProcessHoldsIsNoChildOfIt) {
    HANDLE gone = StartSuspended();
    ASSERT_NE(gone, nullptr);
    const DWORD goneId = GetProcessId(gone);
    HANDLE orphan = StartSuspended(gone);
    ASSERT_NE(orphan, nullptr) << "cannot start a process with another parent";
    End(gone);

    HANDLE later = StartWithId(goneId, kPoolWalkMs);
    if (!later)
        End(orphan);
    ASSERT_NE(later, nullptr) << "the id " << goneId << " did not come round again";
    HANDLE child = StartSuspended(later);

    const std::vector<HANDLE> children = ChildrenOf(later);
    std::vector<DWORD> ids;
    for (HANDLE h : children) {
        ids.push_back(GetProcessId(h));
        CloseHandle(h);
    }
    EXPECT_EQ(std::count(ids.begin(), ids.end(), GetProcessId(orphan)), 0)
        << "a process older than its named parent counted as its child";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), GetProcessId(child)), 1) << "the real child is missing";
    End(child);
    End(later);
    End(orphan);
}

} // namespace
