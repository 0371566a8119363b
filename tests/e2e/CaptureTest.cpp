// Region and window captures of the shipped program: a known pattern on screen, a selection drawn with real mouse
// input, and the stored picture decoded back.
#include <regex>

#include "CaptureFixture.h"

using namespace e2e;

TEST_F(Capture, DrawnRegionIsStoredWithExactlyThosePixelsInEachFormat) {
    struct Case {
        DWORD format;
        const wchar_t* extension;
        bool lossless;
    } cases[] = {{1, L".png", true}, {2, L".bmp", true}, {0, L".jpg", false}};
    StoreDword(L"FileSaveLocation", 2);
    StoreString(L"UserDirectory", userFolder);
    StoreDword(L"JPEGQuality", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        StoreDword(L"FileSaveExtension", c.format);
        StartWithPattern();
        HWND overlay = OpenOverlay();
        ASSERT_NE(overlay, nullptr);
        // From screen (150,270) to (350,450): 200 x 180 pixels, starting 50,40 into the pattern.
        ASSERT_TRUE(DragAndConfirm(overlay, 150, 270, 350, 450));
        std::optional<std::wstring> name = WaitForPicture(userFolder);
        ASSERT_TRUE(name);
        std::wregex stamp(L"Сохраненное изображение [1-9][0-9]{3}-[1-9][0-9]?-[1-9][0-9]?_(0|[1-9][0-9]?)-"
                          L"(0|[1-9][0-9]?)-(0|[1-9][0-9]?)\\.(0|[1-9][0-9]{0,2})\\" +
                          std::wstring(c.extension));
        EXPECT_TRUE(std::regex_match(*name, stamp)) << std::string(name->begin(), name->end());

        std::optional<Picture> picture = LoadPicture(userFolder + L"\\" + *name);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, 200);
        ASSERT_EQ(picture->height, 180);
        int worst = 0;
        long total = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 200; ++x) {
                const int distance = ChannelDistance(picture->At(x, y), PatternAt(50 + x, 40 + y));
                worst = std::max(worst, distance);
                total += distance;
            }
        if (c.lossless)
            EXPECT_EQ(worst, 0);
        else // the lossless formats prove the place; here chroma subsampling blurs the pattern's hard colour edges
            EXPECT_LE(total / (200 * 180), 24);

        testdriver::Post(window, kExitRequestMessage);
        EXPECT_TRUE(program->WaitForExit(kTimeoutMs).has_value());
        window = nullptr;
        RemovePictures(userFolder);
    }
}

TEST_F(Capture, ClipboardDestinationHoldsABitmapOfTheSelection) {
    StoreDword(L"FileSaveLocation", 3);
    StartWithPattern();
    ASSERT_TRUE(testdriver::EmptyClipboardContents());
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(DragAndConfirm(overlay, 120, 250, 220, 310));
    std::optional<testdriver::Bitmap> bitmap;
    ASSERT_TRUE(testdriver::WaitFor(
        [&] {
            bitmap = testdriver::ReadClipboardBitmap(200);
            return bitmap.has_value();
        },
        kTimeoutMs));
    EXPECT_EQ(bitmap->width, 100);
    EXPECT_EQ(bitmap->height, 60);
    const COLORREF expected = PatternAt(20 + 33, 20 + 17);
    const std::uint32_t pixel = bitmap->At(33, 17);
    EXPECT_EQ(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF), expected);
    EXPECT_EQ(StoredDword(L"FileSaveExtension"), std::optional<DWORD>(2)); // the clipboard forces BMP
    EXPECT_TRUE(SavedPictures(desktop).empty());
}

// A busy system can hand the overlay the button's release before (or instead of) the last pointer move: the
// release point still ends the selection, both while drawing and while resizing by a handle.
TEST_F(Capture, ReleaseAwayFromTheLastHandledMoveEndsTheSelectionThere) {
    StoreDword(L"FileSaveLocation", 2);
    StoreDword(L"FileSaveExtension", 2);
    StoreString(L"UserDirectory", userFolder);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    const RECT vd = testdriver::VirtualDesktop();
    // The selection shows the frozen pattern undarkened: once the pixel just inside (x, y) does, the overlay has
    // followed the pointer there, and a release posted now comes after that move.
    // On a busy machine a late report of an earlier pointer move can put the selection back for a while (Input.cpp
    // says why): the pointer is moved to the point again until the selection shows it.
    auto selectionReaches = [&](int x, int y) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (attempt > 0 && !(testdriver::MouseMove(x - 1, y - 1) && testdriver::MouseMove(x, y)))
                return false;
            if (testdriver::WaitFor(
                    [&] {
                        HDC screen = GetDC(nullptr);
                        const COLORREF shown = GetPixel(screen, x - 3, y - 3);
                        ReleaseDC(nullptr, screen);
                        return shown == PatternAt(x - 3 - pattern->Left(), y - 3 - pattern->Top());
                    },
                    3000))
                return true;
        }
        return false;
    };
    auto releaseAt = [&](int x, int y) {
        testdriver::Post(overlay, WM_LBUTTONUP, 0, MAKELPARAM(x - vd.left, y - vd.top));
    };
    // Drawn from (150,270); the last move the overlay sees is at (250,350), the release comes at (350,450).
    ASSERT_TRUE(testdriver::MouseMove(150, 270));
    ASSERT_TRUE(testdriver::MouseDownAt(150, 270));
    ASSERT_TRUE(testdriver::MouseMove(250, 350));
    ASSERT_TRUE(selectionReaches(250, 350));
    releaseAt(350, 450);
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::MouseUpAt(250, 350)); // the real release, after the drag has ended: nothing changes
    // Then the bottom right corner is dragged from (350,450) to (370,480), released at (400,500).
    ASSERT_TRUE(testdriver::MouseMove(350, 450));
    ASSERT_TRUE(testdriver::MouseDownAt(350, 450));
    ASSERT_TRUE(testdriver::MouseMove(370, 480));
    ASSERT_TRUE(selectionReaches(370, 480));
    releaseAt(400, 500);
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::MouseUpAt(370, 480));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    std::optional<Picture> picture = StoredPicture(userFolder);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 250);
    EXPECT_EQ(picture->height, 230);
    EXPECT_EQ(picture->At(0, 0), PatternAt(50, 40));
}

TEST_F(Capture, MissingUserFolderSendsThePictureToTheDesktopForGood) {
    StoreDword(L"FileSaveLocation", 2);
    StoreDword(L"FileSaveExtension", 1);
    StoreString(L"UserDirectory", userFolder + L"\\gone");
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(DragAndConfirm(overlay, 150, 270, 250, 370));
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 100);
    // The desktop becomes the destination once the capture is back from writing the picture.
    EXPECT_TRUE(
        testdriver::WaitFor([&] { return StoredDword(L"FileSaveLocation") == std::optional<DWORD>(1); }, kTimeoutMs));
}

TEST_F(Capture, SecondRequestWhileTheOverlayShowsStoresTheWholeDesktop) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 2);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(150, 270, 250, 370)); // a selection exists, and is dropped by the second request
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    // The one-second guard applies only while the overlay is hidden.
    testdriver::Post(window, kHotKeyActionMessage, 0, 0);
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(picture->height, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_EQ(picture->At(kPatternLeft + 3, kPatternTop + 4), PatternAt(3, 4));
}

TEST_F(Capture, CancelStoresNothingAndAClickWithoutADragStoresTheWholeDesktop) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 2);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    testdriver::Post(window, kHotKeyActionMessage, 2, 0); // the cancel hotkey
    ASSERT_TRUE(testdriver::WaitFor([&] { return !IsWindowVisible(overlay); }, kTimeoutMs));
    testdriver::Post(window, kHotKeyActionMessage, 2, 0); // and again while hidden: nothing happens

    // The next capture comes after both requests: the one picture there is then is its own.
    overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(SavedPictures(desktop).empty());
    ASSERT_TRUE(testdriver::Click(300, 400));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    ExitWhenIdle();
    EXPECT_EQ(SavedPictures(desktop).size(), 1u);
}

TEST_F(Capture, WithoutAdjustableRegionTheOverlayClosesOnReleaseAndStoresTheSelection) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 1);
    StoreDword(L"ResizeNeeded", 0);
    StartWithPattern();
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(300, 400, 200, 300)); // drawn from bottom right to top left
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 100);
    EXPECT_EQ(picture->height, 100);
    EXPECT_EQ(picture->At(0, 0), PatternAt(100, 70));
}

// The shutter sound is on by default; every other test turns it off. It is played through a delay-loaded DLL.
TEST_F(Capture, InstantShotShowsNoOverlayAndStoresTheWholeDesktopWithOrWithoutTheShutterSound) {
    for (DWORD sound : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "CameraSound " << sound);
        StoreDword(L"CameraSound", sound);
        StoreDword(L"FileSaveLocation", 1);
        StoreDword(L"FileSaveExtension", 1);
        StoreDword(L"InstantShot", 1);
        StartWithPattern();
        testdriver::Post(window, kHotKeyActionMessage, 0, 0);
        std::optional<std::wstring> name = WaitForPicture(desktop);
        ASSERT_TRUE(name);
        for (const testdriver::WindowInfo& w : testdriver::ListTopLevelWindows(program->Pid()))
            EXPECT_FALSE(w.className == L"TScreenCroper" && w.visible);
        std::optional<Picture> picture = LoadPicture(desktop + L"\\" + *name);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, GetSystemMetrics(SM_CXVIRTUALSCREEN));
        EXPECT_TRUE(program->IsRunning());
        ExitWhenIdle();
        RemovePictures(desktop);
    }
}

TEST_F(Capture, ActiveWindowShotTakesTheForegroundWindowsClientArea) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 1);
    StoreDword(L"NeedActiveWindowBoarder", 0);
    StartWithPattern();
    SetForegroundWindow(pattern->hwnd);
    ASSERT_TRUE(testdriver::WaitFor([&] { return GetForegroundWindow() == pattern->hwnd; }, 5000));
    testdriver::Post(window, kHotKeyActionMessage, 1, 0);
    std::optional<Picture> picture = StoredPicture(desktop);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, kPatternWidth);
    EXPECT_EQ(picture->height, kPatternHeight);
    EXPECT_EQ(picture->At(kPatternWidth - 1, kPatternHeight - 1), PatternAt(kPatternWidth - 1, kPatternHeight - 1));
}

TEST_F(Capture, ClipboardHeldByAnotherProgramGivesTheErrorBox) {
    StoreDword(L"FileSaveLocation", 3);
    StartWithPattern();
    ASSERT_TRUE(OpenClipboard(pattern->hwnd)); // held by the test, another process
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(DragAndConfirm(overlay, 150, 270, 250, 370));
    HWND box = testdriver::FindMessageBox(L"Glimmet: Ошибка обращения к буфферу обмена", kTimeoutMs, program->Pid());
    CloseClipboard();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testdriver::MessageBoxText(box), L"Не удалось скопировать изображение в буффер обмена\r\n"
                                               L"Буфер обмена занят программой «glimmet_e2e_tests.exe»");
    ASSERT_TRUE(testdriver::PressButton(box, IDOK));
    EXPECT_TRUE(testdriver::WaitWindowGone(box, kTimeoutMs));
    EXPECT_TRUE(program->IsRunning());
}

TEST_F(Capture, ClipboardHeldForAMomentStillTakesThePicture) {
    // Clipboard history and clipboard managers hold the clipboard for a moment after every change.
    StoreDword(L"FileSaveLocation", 3);
    StartWithPattern();
    ASSERT_TRUE(testdriver::EmptyClipboardContents());
    HWND overlay = OpenOverlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(Drag(150, 270, 250, 370));
    ASSERT_TRUE(WaitForConfirmPanel(overlay));
    ASSERT_TRUE(OpenClipboard(pattern->hwnd));
    ASSERT_TRUE(testdriver::KeyPress(VK_RETURN));
    testdriver::PumpMessages(150); // the moment: the program's first attempts meet a held clipboard
    CloseClipboard();
    EXPECT_TRUE(testdriver::WaitFor(
        [&] {
            std::optional<testdriver::Bitmap> bitmap = testdriver::ReadClipboardBitmap(200);
            return bitmap && bitmap->width == 100 && bitmap->height == 100;
        },
        kTimeoutMs));
    // The box comes only after the last attempt failed, and waits for an answer: with the picture there, none came.
    EXPECT_EQ(testdriver::FindMessageBox(L"Glimmet: Ошибка обращения к буфферу обмена", 0, program->Pid()), nullptr);
}

// The program asked to end while a capture's modal loop is on the stack, from outside or from the tray menu: the
// overlay itself, or the box of a copy the clipboard refused. It ends cleanly every way.
TEST_F(Capture, EndingWhileTheOverlayOrItsClipboardBoxShowsExitsCleanly) {
    constexpr WORD kCloseCommand = 114; // the tray item "Закрыть"
    struct End {
        const char* what;
        UINT message;
        WPARAM wParam;
    } ends[] = {
        {"WM_CLOSE", WM_CLOSE, 0}, {"tray close", WM_COMMAND, kCloseCommand}, {"exit request", kExitRequestMessage, 0}};
    for (bool underTheBox : {false, true}) {
        for (const End& end : ends) {
            SCOPED_TRACE(testing::Message()
                         << end.what << (underTheBox ? " under the clipboard box" : " on the overlay"));
            StoreDword(L"FileSaveLocation", 3);
            StartWithPattern();
            HWND overlay = OpenOverlay();
            ASSERT_NE(overlay, nullptr);
            if (underTheBox) {
                ASSERT_TRUE(OpenClipboard(pattern->hwnd)); // held by the test: the copy is refused
                ASSERT_TRUE(DragAndConfirm(overlay, 150, 270, 250, 370));
                ASSERT_NE(testdriver::FindMessageBox(L"Glimmet: Ошибка обращения к буфферу обмена", kTimeoutMs,
                                                     program->Pid()),
                          nullptr);
            }
            testdriver::Post(window, end.message, end.wParam);
            EXPECT_EQ(program->WaitForExit(kTimeoutMs), std::optional<DWORD>(0));
            if (underTheBox)
                CloseClipboard();
            window = nullptr;
        }
    }
}

// Stored numbers the program does not know read as their defaults: the picture is still stored, in a known format.
TEST_F(Capture, UnknownStoredFormatAndLevelStillStoreThePicture) {
    struct Case {
        DWORD format, level;
        const wchar_t* extension;
    } cases[] = {{7, 7, L".jpg"}, {1, 15, L".png"}};
    StoreDword(L"FileSaveLocation", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", level " << c.level);
        StoreDword(L"FileSaveExtension", c.format);
        StoreDword(L"PNGCompression", c.level);
        StartWithPattern();
        HWND overlay = OpenOverlay();
        ASSERT_NE(overlay, nullptr);
        ASSERT_TRUE(DragAndConfirm(overlay, 150, 270, 250, 370));
        std::optional<std::wstring> name = WaitForPicture(desktop);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->substr(name->size() - 4), c.extension);
        std::optional<Picture> picture = LoadPicture(desktop + L"\\" + *name);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 100);
        testdriver::Post(window, kExitRequestMessage);
        EXPECT_TRUE(program->WaitForExit(kTimeoutMs).has_value());
        window = nullptr;
        RemovePictures(desktop);
    }
}

// The folder item's dialog, cancelled: a folder already in use stays; a first choice falls back to the desktop.
TEST_F(Capture, CancelledFolderDialogKeepsTheFolderInUse) {
    constexpr WPARAM kUserFolderItem = 212;
    struct Case {
        const char* what;
        DWORD destination;
        DWORD afterwards;
    } cases[] = {{"saving to a folder", 2, 2}, {"saving to the desktop", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreDword(L"FileSaveLocation", c.destination);
        StoreString(L"UserDirectory", userFolder);
        StartWithPattern();
        testdriver::Post(window, WM_COMMAND, kUserFolderItem);
        HWND dialog = testdriver::FindTopLevelWindow(L"#32770", L"Выбор папки для сохранения изображений", kTimeoutMs,
                                                     program->Pid());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(testdriver::Post(dialog, WM_COMMAND, IDCANCEL));
        ASSERT_TRUE(testdriver::WaitWindowGone(dialog, kTimeoutMs));
        testdriver::Send(window, WM_NULL);
        EXPECT_EQ(StoredDword(L"FileSaveLocation"), std::optional<DWORD>(c.afterwards));
        testdriver::Post(window, kExitRequestMessage);
        EXPECT_TRUE(program->WaitForExit(kTimeoutMs).has_value());
        window = nullptr;
    }
}

// The tray menu works while a picture is written; a destination chosen then is the next shot's, not this one's.
TEST_F(Capture, DestinationChosenWhileThePictureIsWrittenIsTheNextShotsOnly) {
    StoreDword(L"FileSaveLocation", 1);
    StoreDword(L"FileSaveExtension", 1);
    StoreDword(L"NeedActiveWindowBoarder", 0);
    StartWithPattern();
    SetForegroundWindow(pattern->hwnd);
    ASSERT_TRUE(testdriver::WaitFor([&] { return GetForegroundWindow() == pattern->hwnd; }, 5000));
    // The shot, and right behind it the internet destination: the program takes the second while it writes the
    // first picture.
    constexpr WORD kUploadDestinationCommand = 210;
    testdriver::Post(window, kHotKeyActionMessage, 1, 0);
    testdriver::Post(window, WM_COMMAND, kUploadDestinationCommand);
    ASSERT_TRUE(
        testdriver::WaitFor([] { return StoredDword(L"FileSaveLocation") == std::optional<DWORD>(0); }, kTimeoutMs));
    ASSERT_TRUE(WaitForPicture(desktop));
    ExitWhenIdle();
    // Had the hand-off taken the new destination, the picture would have gone for an upload and, refused, into the
    // outbox.
    EXPECT_EQ(SavedPictures(desktop).size(), 1u) << "the picture stays where it was stored";
    std::vector<std::wstring> outbox;
    WIN32_FIND_DATAW entry{};
    HANDLE found = FindFirstFileW((SpecialFolder(CSIDL_APPDATA) + L"\\Glimmet\\Outbox\\*").c_str(), &entry);
    if (found != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                outbox.push_back(entry.cFileName);
        } while (FindNextFileW(found, &entry));
        FindClose(found);
    }
    EXPECT_TRUE(outbox.empty());
}
