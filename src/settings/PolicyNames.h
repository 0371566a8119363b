#pragma once
#include <cstdint>
#include <string_view>

// The values an administrator sets for Glimmet through Group Policy: under Software\Policies\Glimmet, in HKLM for
// the whole machine and in HKCU for one user. The administrative templates (installer/policies) name exactly these.
enum class PolicyType {
    Text,   // REG_SZ
    Switch, // REG_DWORD 0 or 1
    Number, // REG_DWORD from minimum to maximum
};

struct PolicyName {
    const wchar_t* name;
    PolicyType type;
    std::uint32_t minimum;
    std::uint32_t maximum;
};

// ServiceUrl: the image-hosting service's base address (an http or https address).
// DisableUpload: 1 greys the internet destination; a stored internet destination saves to the desktop instead.
// Destination: forces the destination, as the stored CaptureDestination numbers (0 upload, 1 desktop, 2 the user's
// folder, 3 clipboard).
// DisableUpdateCheck: 1 starts no update check and greys the menu's update item.
// HistoryLimit: the most upload records kept; the oldest go with their files.
inline constexpr PolicyName kPolicyNames[] = {
    {L"ServiceUrl", PolicyType::Text, 0, 0},          {L"DisableUpload", PolicyType::Switch, 0, 1},
    {L"Destination", PolicyType::Number, 0, 3},       {L"DisableUpdateCheck", PolicyType::Switch, 0, 1},
    {L"HistoryLimit", PolicyType::Number, 1, 100000},
};

// The policy of that value name (compared as Windows compares value names, ignoring case), or null.
const PolicyName* FindPolicyName(std::wstring_view name);
// Whether a REG_DWORD value is one the policy takes; a value out of range counts as not set.
bool PolicyNumberInRange(const PolicyName& policy, std::uint32_t value);
