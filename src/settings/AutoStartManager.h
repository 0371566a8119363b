#pragma once

// Start at log-on through the current user's "Run" key: value "Glimmet" holding the executable's full path in quotes.
// The Run key is opened, never created; failures end in the registry error reaction.
class AutoStartManager {
public:
    // True when the value exists and is not empty; the path in it is not compared with ours.
    static bool IsAutoStart();
    // Writes the running executable's path in quotes, or deletes the value (a missing value is no error).
    static void SetAutoStart(bool enable);
};
