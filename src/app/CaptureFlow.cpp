#include "app/CaptureFlow.h"

#include <shellapi.h>
#include <shlobj.h>

#include "app/AfterMenuCloses.h"
#include "app/StoredChoices.h"
#include "base/Messages.h"
#include "base/OnTheStack.h"
#include "base/Texts.h"
#include "capture/CaptureCountdown.h"
#include "capture/ScreenCropper.h"
#include "capture/ScrollingCapture.h"
#include "platform/Files.h"
#include "platform/Functions.h"
#include "platform/MessageBoxes.h"

namespace {
// Counts a capture while it is on the stack, whichever way it returns, and records the boxes it opens meanwhile.
struct CaptureOnTheStack {
    explicit CaptureOnTheStack(int& count) : counted(count) {}
    OnTheStack counted;
    WatchedBoxes boxes;
};

// A capture being taken, for the keyboard hook's thread: from the freeze to the written picture.
class CaptureUnderWay {
public:
    explicit CaptureUnderWay(ShotReadiness& readiness) : readiness_(readiness) { readiness_.BeginCapture(); }
    ~CaptureUnderWay() { readiness_.EndCapture(); }
    CaptureUnderWay(const CaptureUnderWay&) = delete;
    CaptureUnderWay& operator=(const CaptureUnderWay&) = delete;

private:
    ShotReadiness& readiness_;
};
} // namespace

CaptureFlow::CaptureFlow(HWND window, const std::wstring& dataFolder, StoredChoices& choices, CaptureFlowOwner& owner,
                         ShotReadiness& readiness)
    : window_(window), choices_(choices), owner_(owner), readiness_(readiness),
      screenCroper_(std::make_unique<TScreenCroper>(dataFolder)), countdown_(std::make_unique<CaptureCountdown>()),
      afterMenu_(std::make_unique<AfterMenuCloses>()), scrolling_(std::make_unique<ScrollingCapture>()) {
    pins_ = std::make_unique<PinBoard>(static_cast<PinHandOff&>(*this),
                                       PictureFolders{dataFolder, GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY)});
}

CaptureFlow::~CaptureFlow() = default;

void CaptureFlow::TakeRegionShot(bool rearmTaken) {
    if (scrolling_->IsRunning())
        return; // the screen belongs to the scrolling capture until it ends
    if (countdown_->IsRunning()) {
        // PrintScreen during the countdown calls the delayed shot off.
        countdown_->Cancel();
        return;
    }
    if (screenCroper_->IsStoring())
        return; // the last picture is still being written: dropped, as a request before the re-arm is
    if (screenCroper_->IsShowing()) {
        // A second request ends the running capture, which then stores the whole frozen desktop.
        (void)screenCroper_->CaptureRegion(choices_.Capture(), choices_.InstantShot());
        return;
    }
    if (!rearmTaken && !readiness_.Armed())
        return;
    if (owner_.UploadInProgress()) {
        owner_.ShowTrayBalloon(UploadInProgressString);
        return;
    }
    // The keyboard hook's thread may take the re-arm at the same moment: one of the two requests starts.
    if (!rearmTaken && !readiness_.Disarm())
        return;
    CaptureOnTheStack running(running_);
    // The settings as they stand now: the tray menu still works while the picture is written, and a change there
    // must not hand this picture to another destination than the one it was stored for.
    CaptureSettings settings = choices_.Capture();
    settings.readingText = owner_.ReadingText();
    CaptureResult result;
    {
        CaptureUnderWay underWay(readiness_);
        result = screenCroper_->CaptureRegion(settings, choices_.InstantShot());
        // The scrolling capture the overlay started belongs to this capture: a press meanwhile goes on down the
        // chain, as one while the picture is written does.
        if (result.kind == CaptureKind::ScrollingCapture) {
            const std::optional<CaptureResult> stitched = TakeScrollingShot(settings, result.area);
            if (!stitched)
                return;
            result = *stitched;
        }
    }
    if (result.pinned) {
        pins_->Pin(result.pinned, Point{result.pinLeft, result.pinTop});
        return;
    }
    if (!result.textPicture.Empty()) {
        owner_.ReadText(std::move(result.textPicture)); // nothing was stored
        return;
    }
    if (result.desktopInsteadOfMissingFolder)
        choices_.ChooseDesktop();
    if (settings.destination != CaptureDestination::Clipboard && result.path.empty())
        return;
    HandOff(result.path, settings.destination);
}

std::optional<CaptureResult> CaptureFlow::TakeScrollingShot(const CaptureSettings& settings, const ScreenArea& area) {
    const ScrollingOutcome outcome = scrolling_->Run(RECT{area.left, area.top, area.right, area.bottom});
    switch (outcome.end) {
    case ScrollEnd::NothingMoved:
        owner_.ShowTrayBalloon(ScrollNothingMovedString);
        break;
    case ScrollEnd::ContentChanged:
        owner_.ShowTrayBalloon(ScrollContentChangedString);
        break;
    case ScrollEnd::LimitReached:
        owner_.ShowTrayBalloon(ScrollLimitReachedString);
        break;
    case ScrollEnd::NoMemory:
        owner_.ShowTrayBalloon(ScrollTooLargeString);
        break;
    default:
        break;
    }
    if (!outcome.picture)
        return std::nullopt;
    return screenCroper_->StorePicture(outcome.picture, settings);
}

void CaptureFlow::TakeRegionShotAfterMenu() {
    afterMenu_->Run([this] { TakeRegionShot(); });
}

void CaptureFlow::TakeDelayedShot() {
    if (screenCroper_->IsShowing())
        return;
    countdown_->Start(choices_.CaptureDelay(), window_, HotKeyActionMessage, RegionShotAction);
}

void CaptureFlow::TakeActiveWindowShot() {
    if (screenCroper_->IsStoring()) {
        // Taken once the picture being written is handed off, in the order they were asked for.
        ++activeWindowShotsWaiting_;
        return;
    }
    CaptureOnTheStack running(running_);
    const CaptureSettings settings = choices_.Capture(); // as for a region
    CaptureResult result;
    {
        CaptureUnderWay underWay(readiness_);
        result = screenCroper_->CaptureActiveWindow(settings, !choices_.ClientAreaOnly());
    }
    if (result.desktopInsteadOfMissingFolder)
        choices_.ChooseDesktop();
    if (result.path.empty())
        return;
    HandOff(result.path, settings.destination);
}

void CaptureFlow::OnHotKeyAction(WPARAM action, LPARAM detail) {
    switch (action) {
    case RegionShotAction:
        TakeRegionShot(detail == RegionShotRearmTaken);
        break;
    case ActiveWindowShotAction:
        TakeActiveWindowShot();
        break;
    case CancelShotAction:
        countdown_->Cancel();
        scrolling_->Stop();
        screenCroper_->CancelCaptureByKey();
        break;
    case PinFromClipboardAction:
        PinFromClipboard();
        break;
    default:
        break;
    }
    if (activeWindowShotsWaiting_ > 0 && running_ == 0) {
        --activeWindowShotsWaiting_;
        PostMessageW(window_, HotKeyActionMessage, ActiveWindowShotAction, 0);
    }
}

void CaptureFlow::HandOff(const std::wstring& path, CaptureDestination storedTo) {
    switch (storedTo) {
    case CaptureDestination::Desktop:
    case CaptureDestination::UserFolder:
        if (choices_.TakeUploadFallBackNotice())
            owner_.ShowTrayBalloon(UploadDisabledSavedOnDesktopString);
        if (choices_.OpenFile())
            ShellExecuteW(window_, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        break;
    case CaptureDestination::Upload:
        owner_.UploadPicture(path);
        break;
    default: // the clipboard needs nothing more
        break;
    }
}

void CaptureFlow::OpenSaveFolder() {
    // The folder comes from the registry: open it only as the folder it claims to be.
    const std::wstring folder = screenCroper_->GetSaveFolder(choices_.Capture());
    if (!folder.empty() && DirectoryExists(folder))
        ShellExecuteW(window_, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CaptureFlow::PinFromClipboard() {
    // A pin made now would lie over the overlay.
    if (screenCroper_->IsShowing())
        return;
    (void)pins_->PinFromClipboard();
}

void CaptureFlow::EndPinWork() {
    pins_->EndWork();
}

void CaptureFlow::UploadPinnedPicture(const Bitmap& picture) {
    // As a capture for the internet: written into the program's folder as JPEG, then handed to the upload, which
    // shows the result window, records the history and keeps the picture in the outbox when the service refuses it.
    if (owner_.UploadInProgress()) {
        owner_.ShowTrayBalloon(UploadInProgressString);
        return;
    }
    if (screenCroper_->IsStoring())
        return;
    CaptureOnTheStack running(running_);
    CaptureSettings settings = choices_.Capture();
    settings.destination = CaptureDestination::Upload;
    settings.format = ImageFormat::Jpeg;
    const CaptureResult result = screenCroper_->SavePictureToFile(picture, settings);
    if (!result.path.empty())
        HandOff(result.path, CaptureDestination::Upload);
}

CaptureSettings CaptureFlow::PinSaveSettings() const {
    return choices_.Capture();
}

bool CaptureFlow::PinUploadAllowed() const {
    return !choices_.UploadDisabled();
}

bool CaptureFlow::OverlayShowing() const {
    return screenCroper_->IsShowing() || scrolling_->IsRunning();
}

void CaptureFlow::CancelOverlay() {
    scrolling_->Cancel();
    screenCroper_->CancelCapture();
}

HWND CaptureFlow::OverlayWindow() const {
    return screenCroper_->Handle();
}

HWND CaptureFlow::ScrollStatusWindow() const {
    return scrolling_->StatusWindow();
}

HWND CaptureFlow::CountdownWindow() const {
    return countdown_->Handle();
}
