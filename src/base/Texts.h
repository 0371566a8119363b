#pragma once
// Every user-facing text of the program, character for character. Modules never spell such a text inline.
// Built once at static initialisation, before any window exists; do not read them from other static initialisers.
#include <string>

// Identity and shared values
extern const std::wstring ProductNameString;
extern const std::string MutexNameString; // 8-bit: used with the ANSI mutex functions
extern const std::wstring SiteUrlString;
extern const std::wstring MainWindowCaptionString;
extern const std::wstring ReadyBalloonString;
extern const std::wstring SavedImagePrefixString;

// Registry and start-up errors
extern const std::wstring RegistryErrorString;
extern const std::wstring RegistryErrorCaptionString;
extern const std::wstring HotKeyInitFailedString;
extern const std::wstring HotKeyInitErrorCaptionString;
extern const std::wstring SnippingKeyClashString;
extern const std::wstring SnippingKeyClashCaptionString;
extern const std::wstring HotKeysGivenUpString;

// Tray menu and folder dialog
extern const std::wstring TakeScreenShotMenuString;
// The delayed shot's item, one per delay, and the delay's submenu.
extern const std::wstring DelayedShot3MenuString;
extern const std::wstring DelayedShot5MenuString;
extern const std::wstring DelayedShot10MenuString;
extern const std::wstring CaptureDelayMenuString;
extern const std::wstring Delay3SecondsMenuString;
extern const std::wstring Delay5SecondsMenuString;
extern const std::wstring Delay10SecondsMenuString;
extern const std::wstring RecognitionLanguageMenuString;
extern const std::wstring RussianAndEnglishMenuString;
extern const std::wstring RussianMenuString;
extern const std::wstring EnglishMenuString;
extern const std::wstring HistoryMenuString;
extern const std::wstring SaveFolderMenuString;
extern const std::wstring SaveToMenuString;
extern const std::wstring SaveToInternetMenuString;
extern const std::wstring SaveToDesktopMenuString;
extern const std::wstring SaveToUserDirectoryMenuString;
extern const std::wstring SaveToClipboardMenuString;
extern const std::wstring SaveWithExtensionMenuString;
extern const std::wstring SaveAsJPEGMenuString;
extern const std::wstring SaveAsPNGMenuString;
extern const std::wstring SaveAsBMPMenuString;
extern const std::wstring OptionsMenuString;
extern const std::wstring HotKeysMenuString;
extern const std::wstring CameraSoundMenuString;
extern const std::wstring ResizeNeededMenuString;
extern const std::wstring OpenFileMenuString;
extern const std::wstring AutoStartMenuString;
extern const std::wstring InstantShotMenuString;
extern const std::wstring ActiveWindowClientAreaMenuString;
extern const std::wstring JPEGQualityMenuString;
extern const std::wstring PNGCompressionMenuString;
extern const std::wstring ApplicationUpdateMenuString;
extern const std::wstring SupportMenuString;
extern const std::wstring FAQMenuString;
extern const std::wstring AboutMenuString;
extern const std::wstring CloseMenuString;
extern const std::wstring SelectFolderTitleString;

// Capture, saving and clipboard
extern const std::wstring SaveSelectionQuestionString;
extern const std::wstring OkButtonString;
extern const std::wstring CancelButtonString;
// The overlay's drawing tools, named with their keys
extern const std::wstring RectangleToolString;
extern const std::wstring ArrowToolString;
extern const std::wstring PenToolString;
extern const std::wstring MarkerToolString;
extern const std::wstring TextToolString;
extern const std::wstring PixelateToolString;
extern const std::wstring ColourToolString;
// A picture pinned to the screen: the overlay's button, the pin's menu, the tray's item
extern const std::wstring PinToolString;
extern const std::wstring PinCopyMenuString;
extern const std::wstring PinSaveAsMenuString;
extern const std::wstring PinUploadMenuString;
extern const std::wstring PinOriginalSizeMenuString;
extern const std::wstring PinCloseMenuString;
extern const std::wstring PinCloseAllMenuString;
extern const std::wstring PinFromClipboardMenuString;
// The pin's save dialog: the file types, in the order of the formats
extern const std::wstring JpegFileTypeString;
extern const std::wstring PngFileTypeString;
extern const std::wstring BmpFileTypeString;
extern const std::wstring ReadTextToolString;
// The text from the screen: the balloons, and the box naming a model file that is missing or broken.
extern const std::wstring TextCopiedString;
extern const std::wstring TextNotFoundString;
extern const std::wstring RecognitionModelProblemString;
extern const std::wstring TextCopyFailedString;
extern const std::wstring ScrollCaptureToolString;
// The scrolling capture's status window and its balloons
extern const std::wstring ScrollStopHintString;
extern const std::wstring ScrollHeightString; // followed by the height in pixels
extern const std::wstring ScrollPixelsString;
extern const std::wstring ScrollNothingMovedString;
extern const std::wstring ScrollContentChangedString;
extern const std::wstring ScrollLimitReachedString;
extern const std::wstring ScrollTooLargeString;
// Under the delayed shot's countdown
extern const std::wstring CountdownCancelHintString;
extern const std::wstring DialogCancelString;
extern const std::wstring UploadInProgressString;
extern const std::wstring ClipboardErrorCaptionString;
extern const std::wstring LinkCopyFailedString;
extern const std::wstring ImageCopyFailedString;
extern const std::wstring LinkInClipboardString;

// Upload and server operations
extern const std::wstring UploadErrorCaptionString;
extern const std::wstring UploadFailedString;
extern const std::wstring HistorySyncErrorCaptionString;
extern const std::wstring HistorySyncFailedString;
extern const std::wstring CommentErrorCaptionString;
extern const std::wstring CommentFailedString;
extern const std::wstring EditErrorCaptionString;
extern const std::wstring EditFailedString;
extern const std::wstring DeleteErrorCaptionString;
extern const std::wstring DeleteFailedString;
extern const std::wstring DeleteNotConfirmedString;
extern const std::wstring NoHistoryString;
extern const std::wstring HistoryCheckFailedString;
extern const std::wstring HistoryLoadFailedString;

// Pictures kept for a later upload
extern const std::wstring OutboxKeptString;
extern const std::wstring OutboxMenuString;
extern const std::wstring OutboxFullCaptionString;
extern const std::wstring OutboxRefusedString;
extern const std::wstring OutboxFullString;

// Upload result window
extern const std::wstring UploadedLinkString;
extern const std::wstring CopyLinkButtonString;
extern const std::wstring AddCommentString;
extern const std::wstring PublishCommentString;
extern const std::wstring CommentHintString;
extern const std::wstring EditImageString;

// History window and history entries
extern const std::wstring HistoryCaptionString;
extern const std::wstring DeleteSelectedString;
extern const std::wstring SelectAllString;
extern const std::wstring SelectedCountString;
extern const std::wstring DeleteItemString;
extern const std::wstring EditItemImageString;
extern const std::wstring SelectItemString;
extern const std::wstring CopyItemLinkString;
extern const std::wstring OpenItemLinkString;
extern const std::wstring EditItemCommentString;
extern const std::wstring UploadTimeLabelString;
extern const std::wstring CommentLabelString;
extern const std::wstring NoCommentString;
extern const std::wstring NewCommentCaptionString;

// Hotkeys
extern const std::wstring HotKeyEditCaptionString;
extern const std::wstring HotKeyEditInfoString;
extern const std::wstring RegionShotActionString;
extern const std::wstring ActiveWindowShotActionString;
extern const std::wstring CancelShotActionString;
extern const std::wstring CareLeftOrRightString;
extern const std::wstring ApplyButtonString;
extern const std::wstring HotKeySaveErrorCaptionString;
extern const std::wstring HotKeysNotUniqueString;
extern const std::wstring HotKeyMissingString;

// Saving a picture
extern const std::wstring SaveErrorCaptionString;
extern const std::wstring SaveFailedString;
extern const std::wstring SaveKeptOnDesktopString;
// Uploads are turned off by a policy: the picture went to the desktop instead of the internet.
extern const std::wstring UploadDisabledSavedOnDesktopString;
extern const std::wstring SaveNotKeptString;

// Updater
extern const std::wstring UpdaterErrorCaptionString;
extern const std::wstring UpdaterLaunchFailedString;

// About window
extern const std::wstring AboutCaptionString;
extern const std::wstring VersionPrefixString;
extern const std::wstring AboutDescriptionString;
extern const std::wstring RightsNoticeString;
extern const std::wstring AboutSiteUrlString;

// The constants are read-only values reachable from every module by identifier. They are built once, before the first
// window is created, and are released at process end.
