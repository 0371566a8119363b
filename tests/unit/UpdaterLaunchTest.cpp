#include <gtest/gtest.h>

#include "updater/UpdaterLaunch.h"

TEST(UpdaterLaunch, AFailedLaunchEndsTheProgramOnlyWhenTheStartUpCheckFindsNoFile) {
    struct Case {
        const wchar_t* mode;
        bool exists;
        UpdaterLaunchFailure reaction;
    } cases[] = {
        {L"check", false, UpdaterLaunchFailure::EndWithMissingFileBox},
        {L"check", true, UpdaterLaunchFailure::Skip},
        {L"force", true, UpdaterLaunchFailure::ReasonBox},
        {L"force", false, UpdaterLaunchFailure::ReasonBox},
        {L"support", true, UpdaterLaunchFailure::ReasonBox},
        {L"uninstall", false, UpdaterLaunchFailure::Skip},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReactionToFailedLaunch(c.mode, c.exists), c.reaction) << c.mode << " " << c.exists;
}
