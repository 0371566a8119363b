#include "settings/PolicyNames.h"

#include <cwctype>

#include "base/WebAddress.h"

namespace {

bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

} // namespace

const PolicyName* FindPolicyName(std::wstring_view name) {
    for (const PolicyName& policy : kPolicyNames)
        if (SameNameIgnoringCase(policy.name, name))
            return &policy;
    return nullptr;
}

bool PolicyNumberInRange(const PolicyName& policy, std::uint32_t value) {
    return policy.type != PolicyType::Text && value >= policy.minimum && value <= policy.maximum;
}

namespace {

bool IsSet(const Policies& policies, std::wstring_view name) {
    if (name == L"ServiceUrl")
        return !policies.serviceUrl.empty();
    if (name == L"DisableUpload")
        return policies.disableUpload;
    if (name == L"Destination")
        return policies.destination >= 0;
    if (name == L"DisableUpdateCheck")
        return policies.disableUpdateCheck;
    return policies.historyLimit > 0;
}

void Apply(Policies& policies, std::wstring_view name, const PolicyValue& value) {
    if (name == L"ServiceUrl")
        policies.serviceUrl = value.text;
    else if (name == L"DisableUpload")
        policies.disableUpload = true;
    else if (name == L"Destination")
        policies.destination = static_cast<int>(value.number);
    else if (name == L"DisableUpdateCheck")
        policies.disableUpdateCheck = true;
    else if (name == L"HistoryLimit")
        policies.historyLimit = value.number;
}

bool Takes(const PolicyName& policy, const PolicyValue& value) {
    switch (policy.type) {
    case PolicyType::Text:
        return value.kind == PolicyValue::Kind::Text && value.text.size() <= 2046 && IsWebAddress(value.text);
    case PolicyType::Switch:
        // 0 says what an absent value says: the user's key may still switch it on.
        return value.kind == PolicyValue::Kind::Number && value.number == 1;
    case PolicyType::Number:
        return value.kind == PolicyValue::Kind::Number && PolicyNumberInRange(policy, value.number);
    }
    return false;
}

} // namespace

void TakePolicyValue(Policies& policies, const PolicyName& policy, const PolicyValue& value) {
    if (!IsSet(policies, policy.name) && Takes(policy, value))
        Apply(policies, policy.name, value);
}
