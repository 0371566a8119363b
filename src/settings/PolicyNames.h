#pragma once
#include <cstdint>
#include <string>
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

// The policies in force, each as its table entry allows; a policy not set keeps the value below.
struct Policies {
    std::wstring serviceUrl; // empty: not set
    bool disableUpload = false;
    int destination = -1; // -1: not set
    bool disableUpdateCheck = false;
    std::uint32_t historyLimit = 0; // 0: not set
};

// One value as read from one policy key: a REG_DWORD, a REG_SZ, or neither (missing, or of another type).
struct PolicyValue {
    enum class Kind { None, Number, Text } kind = Kind::None;
    std::uint32_t number = 0;
    std::wstring text;
};

// Takes `value` for `policy` unless that policy is set already or the value is not one it takes (a foreign type,
// out of range, a switch at 0, a text that is not an http or https address of at most 2046 characters). The keys
// are offered machine first, so that the machine's values win.
void TakePolicyValue(Policies& policies, const PolicyName& policy, const PolicyValue& value);
