#include <gtest/gtest.h>

#include "base/Texts.h"

namespace {
bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.rfind(prefix, 0) == 0;
}
bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

TEST(Texts, JoinedTextsAreBuiltFromTheProductName) {
    EXPECT_EQ(ProductNameString, L"Glimmet");
    EXPECT_EQ(MutexNameString, "GlimmetMutex");
    struct Case {
        const std::wstring& text;
        std::wstring literal;
    };
    const Case prefixed[] = {
        {MainWindowCaptionString, L": программа для создания снимков экрана"},
        {RegistryErrorCaptionString, L": Ошибка обращения к реестру"},
        {HotKeyInitErrorCaptionString, L": Ошибка инициализации \"горячих\" клавиш"},
        {ClipboardErrorCaptionString, L": Ошибка обращения к буфферу обмена"},
        {UploadErrorCaptionString, L": Ошибка загрузки изображения в сеть"},
        {HistorySyncErrorCaptionString, L": Ошибка при синхронизации истории с сервером"},
        {CommentErrorCaptionString, L": Ошибка при загрузке комментария"},
        {EditErrorCaptionString, L": Ошибка при попытке получения доступа к редактированию"},
        {HotKeySaveErrorCaptionString, L": Ошибка сохранения сочетаний \"горячих\" клавиш"},
        {VersionPrefixString, L". Версия "},
    };
    EXPECT_EQ(ProductNameString, L"Glimmet");
    for (const Case& c : prefixed)
        EXPECT_EQ(c.text, L"Glimmet" + c.literal);
    EXPECT_EQ(HotKeyEditCaptionString, L"Настройка \"горячих\" клавиш Glimmet");
    EXPECT_EQ(AboutCaptionString, L"О программе Glimmet");
    EXPECT_TRUE(StartsWith(ReadyBalloonString, L"Glimmet готов к работе\r\n"));
    EXPECT_TRUE(StartsWith(AboutDescriptionString, L"Программа \"Glimmet\". "));
    EXPECT_TRUE(EndsWith(AboutDescriptionString, L"в бесплатной программе Glimmet"));
}

TEST(Texts, LineBreaksAndTrailingBlanksAreKept) {
    EXPECT_NE(HotKeyInitFailedString.find(L"клавиш!\r\nНеобходимо"), std::wstring::npos);
    EXPECT_NE(ReadyBalloonString.find(L"работе\r\nДля"), std::wstring::npos);
    EXPECT_NE(AboutDescriptionString.find(L"в интернет\n\nИзменяемый"), std::wstring::npos);
    EXPECT_EQ(AboutDescriptionString.find(L'\r'), std::wstring::npos);
    EXPECT_EQ(std::count(RightsNoticeString.begin(), RightsNoticeString.end(), L'\n'), 1);
    EXPECT_EQ(RightsNoticeString.find(L'\r'), std::wstring::npos);

    for (const std::wstring* text :
         {&UploadFailedString, &LinkInClipboardString, &UploadInProgressString, &SavedImagePrefixString,
          &SelectedCountString, &UploadTimeLabelString, &CommentLabelString}) {
        ASSERT_FALSE(text->empty());
        EXPECT_EQ(text->back(), L' ') << std::string(text->begin(), text->end());
        EXPECT_NE((*text)[text->size() - 2], L' ');
    }
}

TEST(Texts, OkIsWrittenInCyrillicLetters) {
    ASSERT_EQ(OkButtonString.size(), 2u);
    EXPECT_EQ(OkButtonString[0], wchar_t(0x041E));
    EXPECT_EQ(OkButtonString[1], wchar_t(0x041A));
}

TEST(Texts, SiteAddressHasNoTrailingSlash) {
    ASSERT_FALSE(SiteUrlString.empty());
    EXPECT_NE(SiteUrlString.back(), L'/');
    EXPECT_TRUE(StartsWith(SiteUrlString, L"http://") || StartsWith(SiteUrlString, L"https://"));
    EXPECT_EQ(AboutSiteUrlString, SiteUrlString);
    EXPECT_EQ(HistoryCaptionString, HistoryMenuString);
    EXPECT_EQ(DialogCancelString, CancelButtonString);
}
