#pragma once
#include <string>

// What a launch of Updater.exe that did not start leads to, by its mode ("check", "force", "support",
// "uninstall") and whether the file is there at all:
// - the start-up check of a missing file: the "Error 412" box, then the program ends (reinstalling is the cure);
// - the start-up check of a file that is there but did not start (the user refused an elevation prompt, a virus
//   scanner holds it): nothing, the program carries on;
// - "force" and "support", which the user chose in the menu: a box naming the reason;
// - "uninstall": nothing.
enum class UpdaterLaunchFailure { EndWithMissingFileBox, Skip, ReasonBox };
UpdaterLaunchFailure ReactionToFailedLaunch(const std::wstring& modeText, bool updaterExists);
