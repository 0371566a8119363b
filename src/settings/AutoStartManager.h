#pragma once

// Start at log-on: the current user's "Run" key, value "Glimmet" holding the executable's full path in quotes, which
// the tray menu writes; and the machine's "Run" key, whose value "Glimmet" the setup writes for every user. The user's
// Run key is opened, never created; its failures end in the registry error reaction. The machine's key is only
// looked at: a machine key that cannot be read counts as no value there, without an error.
class AutoStartManager {
public:
    // True when the user's or the machine's value exists and is not empty; the path in it is not compared with ours.
    static bool IsAutoStart();
    // The machine's value is set and this user may not remove it (a standard user): the item shows it greyed.
    static bool IsMachineAutoStartLocked();
    // Writes the running executable's path in quotes into the user's value, or deletes the user's value and, where
    // this user may, the machine's (a missing value is no error).
    static void SetAutoStart(bool enable);
};
