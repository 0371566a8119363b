#include "settings/Policies.h"

#include <windows.h>

#include "base/Texts.h"
#include "platform/Registry.h"

namespace {
PolicyValue ReadValue(const RegistryKey& key, const PolicyName& policy) {
    PolicyValue value;
    if (policy.type == PolicyType::Text) {
        DWORD type = REG_NONE;
        if (key.ReadString(policy.name, value.text, &type) == RegistryKey::Read::Ok && type == REG_SZ)
            value.kind = PolicyValue::Kind::Text;
    } else {
        DWORD number = 0;
        if (key.ReadDword(policy.name, number) == RegistryKey::Read::Ok) {
            value.kind = PolicyValue::Kind::Number;
            value.number = number;
        }
    }
    return value;
}

void TakeKey(Policies& policies, HKEY root, const std::wstring& path) {
    RegistryKey key;
    if (key.OpenWithRights(root, path, KEY_QUERY_VALUE | KEY_WOW64_64KEY) != RegistryKey::Opened::Ok)
        return;
    for (const PolicyName& policy : kPolicyNames)
        TakePolicyValue(policies, policy, ReadValue(key, policy));
}
} // namespace

Policies ReadPolicies() {
    Policies policies;
    TakeKey(policies, HKEY_LOCAL_MACHINE, L"SOFTWARE\\Policies\\" + ProductNameString);
    TakeKey(policies, HKEY_CURRENT_USER, L"Software\\Policies\\" + ProductNameString);
    return policies;
}
