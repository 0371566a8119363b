#pragma once
#include "settings/PolicyNames.h"

// The policies an administrator set, read now from HKLM\SOFTWARE\Policies\Glimmet (the 64-bit view, where Group
// Policy and administrators' tools write, neither redirected nor virtualised) and then HKCU\Software\Policies\Glimmet:
// the machine's value wins where both are set. A value the policy does not take counts as not set, and a key that
// cannot be read as no policy: neither is the program's own data, so no registry error is reported.
Policies ReadPolicies();
