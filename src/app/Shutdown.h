#pragma once
// How the program ends while work of the GUI thread is on its stack: WM_CLOSE, the tray's "Закрыть" and the exit
// request of another process all come here. Each modal loop on the stack is asked to end, innermost kind first,
// and the end is tried again once it may have; only with nothing left does the window go.

// What runs on the GUI thread when the end is asked for.
struct WorkOnTheStack {
    bool overlayShowing = false;
    bool hotKeyEditorOpen = false;
    bool requestsRunning = false; // a service request waits for its reply
    bool historyBusy = false;     // a history action, the history command or an upload, maybe under a box
    bool capturesRunning = false; // a capture or its hand-off, maybe under a box of its own
};

enum class ExitStep {
    EndNow,
    EndOverlay,     // its loop returns at once
    CloseEditor,    // likewise
    CancelRequests, // a waiting request ends at once, without a box
    WaitForUser,    // a history action under a box or the comment dialog may take the user a while; requests that
                    // come meanwhile are not sent
    AnswerBoxes,    // the capture flow is past its overlay and its upload, under a box of its own: answered for the
                    // user
};

ExitStep NextExitStep(const WorkOnTheStack& work);
// The end is tried again at once after these steps; after the others at a slower pace, until the user has answered.
bool RetriesAtOnce(ExitStep step);
