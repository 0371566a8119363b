#include "app/TrayMenu.h"

#include <string>

#include "base/ImageDecoding.h"
#include "base/Texts.h"
#include "platform/Resources.h"

namespace {
// The images in the order the menu uses them; their resource names in the executable.
enum MenuImage {
    TakeScreenShotImage,
    HistoryImage,
    SaveFolderImage,
    SaveWithExtensionImage,
    SaveToImage,
    JpegQualityImage,
    PngCompressionImage,
    AdvancedOptionsImage,
    AppUpdateImage,
    SupportImage,
    FaqImage,
    AboutImage,
    CloseImage,
    HotKeysImage,
    ImageCount,
};
const wchar_t* const kImageResources[ImageCount] = {
    L"MENU_CAPTURE", L"MENU_HISTORY",     L"MENU_FOLDER",   L"MENU_FORMAT",  L"MENU_DESTINATION",
    L"MENU_QUALITY", L"MENU_COMPRESSION", L"MENU_SETTINGS", L"MENU_UPDATE",  L"MENU_SUPPORT",
    L"MENU_HELP",    L"MENU_ABOUT",       L"MENU_CLOSE",    L"MENU_HOTKEYS",
};

// A PNG resource as a premultiplied 32-bit DIB section, the form menus draw with alpha.
HBITMAP LoadMenuImage(const std::wstring& name, HMODULE module) {
    const std::optional<RgbaImage> image = LoadPictureResource(name.c_str(), module);
    if (!image)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image->width;
    info.bmiHeader.biHeight = -image->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    auto* out = static_cast<std::uint8_t*>(bits);
    for (size_t i = 0; i < image->rgba.size(); i += 4) {
        const unsigned alpha = image->rgba[i + 3];
        out[i] = static_cast<std::uint8_t>(image->rgba[i + 2] * alpha / 255);
        out[i + 1] = static_cast<std::uint8_t>(image->rgba[i + 1] * alpha / 255);
        out[i + 2] = static_cast<std::uint8_t>(image->rgba[i] * alpha / 255);
        out[i + 3] = static_cast<std::uint8_t>(alpha);
    }
    return bitmap;
}

class MenuBuilder {
public:
    explicit MenuBuilder(HMENU menu) : menu_(menu) {}

    void Command(WORD id, const std::wstring& caption, HBITMAP image = nullptr, bool enabled = true) {
        Insert(id, caption, image, MFT_STRING, enabled ? MFS_ENABLED : MFS_DISABLED, nullptr);
    }
    void Check(WORD id, const std::wstring& caption, bool checked, bool enabled = true) {
        UINT state = (checked ? MFS_CHECKED : MFS_UNCHECKED) | (enabled ? MFS_ENABLED : MFS_DISABLED);
        Insert(id, caption, nullptr, MFT_STRING, state, nullptr);
    }
    void Radio(WORD id, const std::wstring& caption, bool checked, bool enabled = true) {
        UINT state = (checked ? MFS_CHECKED : MFS_UNCHECKED) | (enabled ? MFS_ENABLED : MFS_DISABLED);
        Insert(id, caption, nullptr, MFT_STRING | MFT_RADIOCHECK, state, nullptr);
    }
    void Submenu(HMENU submenu, const std::wstring& caption, HBITMAP image) {
        Insert(0, caption, image, MFT_STRING, MFS_ENABLED, submenu);
    }
    void Separator() { Insert(0, L"", nullptr, MFT_SEPARATOR, 0, nullptr); }

private:
    void Insert(WORD id, const std::wstring& caption, HBITMAP image, UINT type, UINT state, HMENU submenu) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
        item.fType = type;
        item.fState = state;
        item.wID = id;
        if (!(type & MFT_SEPARATOR)) {
            item.fMask |= MIIM_STRING;
            item.dwTypeData = const_cast<wchar_t*>(caption.c_str());
        }
        if (image) {
            item.fMask |= MIIM_BITMAP;
            item.hbmpItem = image;
        }
        if (submenu) {
            item.fMask |= MIIM_SUBMENU;
            item.hSubMenu = submenu;
        }
        InsertMenuItemW(menu_, GetMenuItemCount(menu_), TRUE, &item);
    }

    HMENU menu_;
};
} // namespace

// The menu shows on the taskbar's monitor at the system DPI: the image drawn for that size (16, 24 or 32 pixels
// for 100, 150 and 200 %; between them the next smaller one, so that the menu rows keep their height).
TrayMenu::TrayMenu(HMODULE resources) {
    const int size = MulDiv(16, static_cast<int>(GetDpiForSystem()), 96);
    const std::wstring suffix = size >= 32 ? L"_32" : size >= 24 ? L"_24" : L"";
    for (const wchar_t* name : kImageResources) {
        HBITMAP image = LoadMenuImage(name + suffix, resources);
        images_.emplace_back(image ? image : LoadMenuImage(name, resources));
    }
}

UniqueMenu TrayMenu::Build(const TrayMenuModel& model) const {
    auto image = [this](MenuImage index) { return images_[static_cast<size_t>(index)].get(); };
    UniqueMenu menu(CreatePopupMenu());
    MenuBuilder root(menu.get());
    root.Command(TakeScreenShotCommand, TakeScreenShotMenuString, image(TakeScreenShotImage));
    root.Command(DelayedShotCommand, model.captureDelay == 10  ? DelayedShot10MenuString
                                     : model.captureDelay == 5 ? DelayedShot5MenuString
                                                               : DelayedShot3MenuString);
    root.Command(OpenHistoryCommand, HistoryMenuString, image(HistoryImage));
    root.Command(PinFromClipboardCommand, PinFromClipboardMenuString, nullptr, model.clipboardPicture);
    if (model.openSaveFolderVisible)
        root.Command(OpenSaveFolderCommand, SaveFolderMenuString, image(SaveFolderImage));
    if (model.outboxCount > 0)
        root.Command(OpenOutboxCommand, OutboxMenuString + L" (" + std::to_wstring(model.outboxCount) + L")",
                     image(SaveFolderImage));
    root.Separator();

    HMENU formats = CreatePopupMenu();
    MenuBuilder formatItems(formats);
    formatItems.Radio(FormatCommandBase + 0, SaveAsJPEGMenuString, model.formatMark == 0, model.jpegEnabled);
    formatItems.Radio(FormatCommandBase + 1, SaveAsPNGMenuString, model.formatMark == 1, model.pngEnabled);
    formatItems.Radio(FormatCommandBase + 2, SaveAsBMPMenuString, model.formatMark == 2, model.bmpEnabled);
    root.Submenu(formats, SaveWithExtensionMenuString, image(SaveWithExtensionImage));

    HMENU destinations = CreatePopupMenu();
    MenuBuilder destinationItems(destinations);
    const std::wstring* destinationCaptions[] = {&SaveToInternetMenuString, &SaveToDesktopMenuString,
                                                 &SaveToUserDirectoryMenuString, &SaveToClipboardMenuString};
    for (int d = 0; d < 4; ++d)
        destinationItems.Radio(static_cast<WORD>(DestinationCommandBase + d), *destinationCaptions[d],
                               model.destinationMark == d,
                               model.destinationsEnabled && (d != 0 || model.uploadEnabled));
    root.Submenu(destinations, SaveToMenuString, image(SaveToImage));

    if (model.qualityMenuVisible) {
        HMENU qualities = CreatePopupMenu();
        MenuBuilder qualityItems(qualities);
        for (int percent = 100; percent >= 5; percent -= 5)
            qualityItems.Radio(static_cast<WORD>(QualityCommandBase + percent), std::to_wstring(percent) + L"%",
                               model.qualityMark == percent);
        root.Submenu(qualities, JPEGQualityMenuString, image(JpegQualityImage));
    }
    if (model.compressionMenuVisible) {
        HMENU levels = CreatePopupMenu();
        MenuBuilder levelItems(levels);
        for (int level = 0; level <= 9; ++level)
            levelItems.Radio(static_cast<WORD>(CompressionCommandBase + level), std::to_wstring(level),
                             model.compressionMark == level);
        root.Submenu(levels, PNGCompressionMenuString, image(PngCompressionImage));
    }

    HMENU options = CreatePopupMenu();
    MenuBuilder optionItems(options);
    optionItems.Command(SetHotKeyCommand, HotKeysMenuString, image(HotKeysImage));
    optionItems.Separator();
    optionItems.Check(CameraSoundCommand, CameraSoundMenuString, model.cameraSound);
    optionItems.Check(ResizeNeededCommand, ResizeNeededMenuString, model.resizeNeeded, model.resizeNeededEnabled);
    if (model.openFileVisible)
        optionItems.Check(OpenFileCommand, OpenFileMenuString, model.openFile);
    optionItems.Check(AutoStartCommand, AutoStartMenuString, model.autoStart, model.autoStartEnabled);
    optionItems.Check(InstantShotCommand, InstantShotMenuString, model.instantShot);
    optionItems.Check(ClientAreaCommand, ActiveWindowClientAreaMenuString, model.clientAreaOnly);
    HMENU delays = CreatePopupMenu();
    MenuBuilder delayItems(delays);
    delayItems.Radio(CaptureDelayCommandBase + 3, Delay3SecondsMenuString, model.captureDelay == 3);
    delayItems.Radio(CaptureDelayCommandBase + 5, Delay5SecondsMenuString, model.captureDelay == 5);
    delayItems.Radio(CaptureDelayCommandBase + 10, Delay10SecondsMenuString, model.captureDelay == 10);
    optionItems.Submenu(delays, CaptureDelayMenuString, nullptr);
    HMENU languages = CreatePopupMenu();
    MenuBuilder languageItems(languages);
    const std::wstring* const languageNames[] = {&RussianAndEnglishMenuString, &RussianMenuString, &EnglishMenuString};
    for (int language = 0; language < 3; ++language)
        languageItems.Radio(static_cast<WORD>(RecognitionLanguageCommandBase + language), *languageNames[language],
                            model.recognitionLanguage == language);
    optionItems.Submenu(languages, RecognitionLanguageMenuString, nullptr);
    // No item here has both a check mark and an image, so the two share one column. Wine draws every item's text
    // after the image column but counts that column only in the widths of the items that have an image: without
    // the shared column the longest check item, which has none, was cut at the menu's right edge.
    MENUINFO style{};
    style.cbSize = sizeof style;
    style.fMask = MIM_STYLE;
    style.dwStyle = MNS_CHECKORBMP;
    SetMenuInfo(options, &style);
    root.Submenu(options, OptionsMenuString, image(AdvancedOptionsImage));

    root.Separator();
    root.Command(ApplicationUpdateCommand, ApplicationUpdateMenuString, image(AppUpdateImage), model.updateEnabled);
    root.Separator();
    root.Command(SupportCommand, SupportMenuString, image(SupportImage));
    root.Command(FaqCommand, FAQMenuString, image(FaqImage));
    root.Command(AboutCommand, AboutMenuString, image(AboutImage));
    root.Command(CloseCommand, CloseMenuString, image(CloseImage));
    return menu;
}
