#pragma once
#include <windows.h>

#include <string>

// Where the program keeps its settings, hotkeys and history. A portable copy (a "portable.ini" file beside the
// executable) always keeps them in HKCU\Software\Glimmet and never touches the machine key. Otherwise:
// HKLM\SOFTWARE\Glimmet as always (on 64-bit Windows a 32-bit program sees that as SOFTWARE\WOW6432Node\Glimmet, and
// without elevation Windows may keep its writes in the user's VirtualStore); HKCU\Software\Glimmet when the machine key
// can be neither created nor written (registry virtualisation off for a standard user, a locked-down machine). Decided
// once, at the first call; on the switch a user key that does not exist yet starts as a copy of the machine key, so
// nothing stored there is lost.
struct ProgramKey {
    HKEY root;
    std::wstring path;
};
const ProgramKey& ProgramKeyLocation();

// Which of the two: the machine key unless creating or opening it for writing was refused.
enum class MachineKeyAccess { Writable, Refused, OtherFailure };
bool UseUserKey(MachineKeyAccess machineKey);
// A "portable.ini" file lies beside the running executable.
bool IsPortableCopy();

// The stored "ServiceUrl" the program's address is chosen from (ChooseServiceBaseUrl): the policy "ServiceUrl"
// (ReadPolicies: the machine's, else the user's), else the program key's value as a setting like any other; kept
// in the user's key (and not portable), the machine key's web address comes before that.
std::wstring ReadServiceUrlSetting();

// The key the storage classes keep their values in, recorded by their Initialize calls (the program gives each of
// them ProgramKeyLocation()): the settings in the key itself, the hotkeys and the history in its subkeys "HotKeys" and
// "History". Until it is recorded, every storage call gives its empty result without touching the registry.
void RecordStorageKey(HKEY root, const std::wstring& path);
bool IsStorageKeyRecorded();
// Null until recorded.
HKEY StorageKeyRoot();
// The key's path, or with a subkey's name the path of that subkey; empty text until recorded.
std::wstring StorageKeyPath(const std::wstring& subkey = {});
