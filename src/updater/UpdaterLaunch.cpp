#include "updater/UpdaterLaunch.h"

UpdaterLaunchFailure ReactionToFailedLaunch(const std::wstring& modeText, bool updaterExists) {
    if (modeText == L"check")
        return updaterExists ? UpdaterLaunchFailure::Skip : UpdaterLaunchFailure::EndWithMissingFileBox;
    if (modeText == L"force" || modeText == L"support")
        return UpdaterLaunchFailure::ReasonBox;
    return UpdaterLaunchFailure::Skip;
}
