#include "app/Shutdown.h"

ExitStep NextExitStep(const WorkOnTheStack& work) {
    if (work.overlayShowing)
        return ExitStep::EndOverlay;
    if (work.hotKeyEditorOpen)
        return ExitStep::CloseEditor;
    if (work.requestsRunning)
        return ExitStep::CancelRequests;
    if (work.historyBusy)
        return ExitStep::WaitForUser;
    if (work.capturesRunning)
        return ExitStep::AnswerBoxes;
    return ExitStep::EndNow;
}

bool RetriesAtOnce(ExitStep step) {
    return step == ExitStep::EndOverlay || step == ExitStep::CloseEditor || step == ExitStep::CancelRequests;
}
