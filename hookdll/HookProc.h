// HOOKPROC.DLL: the low-level keyboard hook procedure, kept in a library of its own. Each hook call becomes one
// WM_COPYDATA to the program's hook-handler window, found by the class and title the program registered among the
// windows of the program's own process.
#pragma once
#include <windows.h>

#include <cstdint>

// The payload of every WM_COPYDATA the library sends: exactly 16 bytes, four little-endian 32-bit fields.
struct HookEventRecord {
    std::int32_t hookCode;      // the hook's nCode; HC_ACTION (0) for a key event
    std::uint32_t message;      // its wParam: WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    std::uint32_t eventAddress; // its lParam: the KBDLLHOOKSTRUCT, valid only during the hook call
    std::uint32_t reserved;     // always 0
};
static_assert(sizeof(HookEventRecord) == 16, "the record is 16 bytes on the wire");

// The handler's answer to a record that withholds the event from the rest of the hook chain; any other answer passes
// it on.
constexpr LRESULT kHookRecordWithhold = 1;

#ifdef HOOKPROC_BUILDING
#define HOOKPROC_API extern "C" __declspec(dllexport)
#else
#define HOOKPROC_API extern "C" __declspec(dllimport)
#endif

// Tells the library which window receives the records. Both texts are copied; TRUE when both fit (255 characters
// each) and neither is null. Call it before the hook is installed.
HOOKPROC_API BOOL WINAPI SetHandlerWindowClassAndName(const char* className, const char* windowName);
// The WH_KEYBOARD_LL procedure, for SetWindowsHookExW. An event goes on down the chain with CallNextHookEx unless the
// handler window answers its record with kHookRecordWithhold.
HOOKPROC_API LRESULT CALLBACK hookProc(int nCode, WPARAM wParam, LPARAM lParam);
