#include "settings/PolicyNames.h"

#include <cwctype>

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
