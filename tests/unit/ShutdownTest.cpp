#include <gtest/gtest.h>

#include "app/Shutdown.h"

namespace {
WorkOnTheStack Work(bool overlay, bool editor, bool requests, bool history, bool captures) {
    WorkOnTheStack work;
    work.overlayShowing = overlay;
    work.hotKeyEditorOpen = editor;
    work.requestsRunning = requests;
    work.historyBusy = history;
    work.capturesRunning = captures;
    return work;
}
} // namespace

TEST(Shutdown, EachLoopOnTheStackIsEndedInnermostKindFirstAndOnlyTheQuickOnesRetryAtOnce) {
    struct Case {
        const char* what;
        WorkOnTheStack work;
        ExitStep step;
        bool atOnce;
    } cases[] = {
        {"nothing runs", Work(false, false, false, false, false), ExitStep::EndNow, false},
        {"the overlay, over everything else", Work(true, true, true, true, true), ExitStep::EndOverlay, true},
        {"the hotkey editor", Work(false, true, true, true, true), ExitStep::CloseEditor, true},
        {"a request waits: the history is busy with it", Work(false, false, true, true, true), ExitStep::CancelRequests,
         true},
        {"a history action under a box", Work(false, false, false, true, true), ExitStep::WaitForUser, false},
        {"a capture under a box of its own", Work(false, false, false, false, true), ExitStep::AnswerBoxes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExitStep step = NextExitStep(c.work);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(RetriesAtOnce(step), c.atOnce);
    }
}
