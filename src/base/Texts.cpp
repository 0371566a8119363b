#include "base/Texts.h"

// Joined texts are built from the product name, so renaming the product renames them all.
#define GLIMMET_PRODUCT_NAME "Glimmet"

// Identity and shared values
const std::wstring ProductNameString = L"" GLIMMET_PRODUCT_NAME;
const std::string MutexNameString = GLIMMET_PRODUCT_NAME "Mutex";
const std::wstring SiteUrlString = L"" GLIMMET_SITE_URL;
const std::wstring MainWindowCaptionString = ProductNameString + L": программа для создания снимков экрана";
const std::wstring ReadyBalloonString =
    ProductNameString +
    L" готов к работе\r\nДля создания снимка экрана нажмите PrintScreen на клавиатуре и мышью выбирайте нужную область";
const std::wstring SavedImagePrefixString = L"Сохраненное изображение ";

// Registry and start-up errors
const std::wstring RegistryErrorString =
    L"Ошибка обращения к системному реестру Windows. Приложение будет остановлено.";
const std::wstring RegistryErrorCaptionString = ProductNameString + L": Ошибка обращения к реестру";
const std::wstring HotKeyInitFailedString =
    L"Не удалось инициализировать захват \"горячих\" клавиш!\r\nНеобходимо перезапустить приложение.";
const std::wstring HotKeyInitErrorCaptionString = ProductNameString + L": Ошибка инициализации \"горячих\" клавиш";
const std::wstring SnippingKeyClashString =
    L"В Windows включён параметр \"Использовать кнопку PRINT SCREEN для запуска функции создания фрагментов "
    L"экрана\". Тогда каждое нажатие PrintScreen открывает ещё и системный инструмент \"Ножницы\", а Esc закрывает "
    L"оба.\r\n\r\nОтключить этот параметр для вашей учётной записи?\r\n\"Нет\" оставит его как есть, и этот "
    L"вопрос больше не появится.";
const std::wstring SnippingKeyClashCaptionString = ProductNameString + L": клавиша PrintScreen";
const std::wstring HotKeysGivenUpString =
    L"\"Горячие\" клавиши не удалось восстановить, и они отключены до следующего запуска. Снимок можно сделать "
    L"из меню значка.";

// Tray menu and folder dialog
const std::wstring TakeScreenShotMenuString = L"Сделать снимок экрана";
const std::wstring DelayedShot3MenuString = L"Снимок через 3 секунды";
const std::wstring DelayedShot5MenuString = L"Снимок через 5 секунд";
const std::wstring DelayedShot10MenuString = L"Снимок через 10 секунд";
const std::wstring CaptureDelayMenuString = L"Задержка снимка";
const std::wstring Delay3SecondsMenuString = L"3 секунды";
const std::wstring Delay5SecondsMenuString = L"5 секунд";
const std::wstring Delay10SecondsMenuString = L"10 секунд";
const std::wstring RecognitionLanguageMenuString = L"Язык распознавания";
const std::wstring RussianAndEnglishMenuString = L"Русский и английский";
const std::wstring RussianMenuString = L"Русский";
const std::wstring EnglishMenuString = L"English";
const std::wstring HistoryMenuString = L"История изображений";
const std::wstring SaveFolderMenuString = L"Папка с изображениями";
const std::wstring SaveToMenuString = L"Куда сохранять";
const std::wstring SaveToInternetMenuString = L"Загружать в Интернет";
const std::wstring SaveToDesktopMenuString = L"Сохранять на Рабочий Стол";
const std::wstring SaveToUserDirectoryMenuString = L"Сохранять в Папку";
const std::wstring SaveToClipboardMenuString = L"Сохранять в Буфер Обмена";
const std::wstring SaveWithExtensionMenuString = L"Как сохранять";
const std::wstring SaveAsJPEGMenuString = L"Сохранять как JPG";
const std::wstring SaveAsPNGMenuString = L"Сохранять как PNG";
const std::wstring SaveAsBMPMenuString = L"Сохранять как BMP";
const std::wstring OptionsMenuString = L"Настройки программы";
const std::wstring HotKeysMenuString = L"\"Горячие\" клавиши";
const std::wstring CameraSoundMenuString = L"Звук при создании снимка";
const std::wstring ResizeNeededMenuString = L"Изменяемая область снимка";
const std::wstring OpenFileMenuString = L"Открывать сохраняемый файл";
const std::wstring AutoStartMenuString = L"Автозапуск с Windows";
const std::wstring InstantShotMenuString = L"Мгновенный снимок без выбора области";
const std::wstring ActiveWindowClientAreaMenuString = L"Снимать только внутреннюю области активного окна";
const std::wstring JPEGQualityMenuString = L"Качество JPEG";
const std::wstring PNGCompressionMenuString = L"Степень сжатия PNG";
const std::wstring ApplicationUpdateMenuString = L"Обновить программу";
const std::wstring SupportMenuString = L"Поддержка пользователей";
const std::wstring FAQMenuString = L"Как пользоваться?";
const std::wstring AboutMenuString = L"О программе";
const std::wstring CloseMenuString = L"Закрыть";
const std::wstring SelectFolderTitleString = L"Выбор папки для сохранения изображений";

// Capture, saving and clipboard
const std::wstring SaveSelectionQuestionString = L"Сохранить выделенную область?";
const std::wstring OkButtonString = L"ОК";
const std::wstring CancelButtonString = L"Отмена";
const std::wstring RectangleToolString = L"Прямоугольник (R)";
const std::wstring ArrowToolString = L"Стрелка (A)";
const std::wstring PenToolString = L"Карандаш (P)";
const std::wstring MarkerToolString = L"Маркер (M)";
const std::wstring TextToolString = L"Текст (T)";
const std::wstring PixelateToolString = L"Пикселизация (X)";
const std::wstring ColourToolString = L"Цвет (C)";
const std::wstring PinToolString = L"Закрепить на экране (F)";
const std::wstring PinCopyMenuString = L"Копировать";
const std::wstring PinSaveAsMenuString = L"Сохранить как...";
const std::wstring PinUploadMenuString = L"Загрузить в интернет";
const std::wstring PinOriginalSizeMenuString = L"Исходный размер";
const std::wstring PinCloseMenuString = L"Закрыть";
const std::wstring PinCloseAllMenuString = L"Закрыть все";
const std::wstring PinFromClipboardMenuString = L"Закрепить из буфера обмена";
const std::wstring JpegFileTypeString = L"JPEG (*.jpg)";
const std::wstring PngFileTypeString = L"PNG (*.png)";
const std::wstring BmpFileTypeString = L"BMP (*.bmp)";
const std::wstring ReadTextToolString = L"Текст с экрана (O)";
const std::wstring TextCopiedString = L"Текст скопирован в буфер обмена";
const std::wstring TextNotFoundString = L"Текст не найден";
const std::wstring TextCopyFailedString = L"Не удалось скопировать текст в буфер обмена.";
const std::wstring RecognitionModelProblemString =
    L"Файл модели распознавания текста отсутствует или повреждён. Переустановите программу.\n\n";
const std::wstring ScrollCaptureToolString = L"Снимок с прокруткой (S)";
const std::wstring ScrollStopHintString = L"Esc — остановить";
const std::wstring ScrollHeightString = L"Высота: ";
const std::wstring ScrollPixelsString = L" пикс.";
const std::wstring ScrollNothingMovedString = L"Окно не прокручивается: сохранён один снимок";
const std::wstring ScrollContentChangedString = L"Содержимое окна изменилось само: сохранено то, что успело склеиться";
const std::wstring ScrollLimitReachedString = L"Достигнута предельная высота снимка: 30 000 пикселей";
const std::wstring ScrollTooLargeString = L"Не хватило памяти для склеенного снимка";
const std::wstring CountdownCancelHintString = L"Esc — отмена";
const std::wstring DialogCancelString = L"Отмена";
const std::wstring UploadInProgressString =
    L"Сохраненное ранее изображение загружается на сервер Дождитесь окончания загрузки для продолжения работы ";
const std::wstring ClipboardErrorCaptionString = ProductNameString + L": Ошибка обращения к буфферу обмена";
const std::wstring LinkCopyFailedString = L"Не удалось скопировать ссылку в буффер обмена";
const std::wstring ImageCopyFailedString = L"Не удалось скопировать изображение в буффер обмена";
const std::wstring LinkInClipboardString =
    L"Ссылка на изображение в буфере обмена Используйте клавиши \"CTRL + V\" для вставки из буфера ";

// Upload and server operations
const std::wstring UploadErrorCaptionString = ProductNameString + L": Ошибка загрузки изображения в сеть";
const std::wstring UploadFailedString = L"Не удалось сохранить изображение Проверьте подключение к сети Интернет ";
const std::wstring HistorySyncErrorCaptionString = ProductNameString + L": Ошибка при синхронизации истории с сервером";
const std::wstring HistorySyncFailedString =
    L"Не удалось синхронизировать историю с сервером Проверьте подключение к сети Интернет";
const std::wstring CommentErrorCaptionString = ProductNameString + L": Ошибка при загрузке комментария";
const std::wstring CommentFailedString = L"Не удалось загрузить комментарий Проверьте подключение к сети Интернет";
const std::wstring EditErrorCaptionString =
    ProductNameString + L": Ошибка при попытке получения доступа к редактированию";
const std::wstring EditFailedString =
    L"Не удалось получить доступ к редактированию изображения Проверьте подключение к сети Интернет";
const std::wstring DeleteErrorCaptionString = L"Ошибка удаления изображения с сервера";
const std::wstring DeleteFailedString =
    L"Не удалось удалить изображение с сервера Возможно отсутствует интернет-соединение, повторите действие позднее";
const std::wstring DeleteNotConfirmedString = L"Сервер не смог подтвердить удаление файла! Попробуйте позже";
const std::wstring NoHistoryString = L"Нет истории загруженных файлов!";
const std::wstring HistoryCheckFailedString = L"Не удалось проверить наличие файлов из истории на сервере";
const std::wstring HistoryLoadFailedString = L"Не удалось получить историю!";

// Pictures kept for a later upload
const std::wstring OutboxKeptString = L"Снимок сохранён и будет загружен позже";
// Followed by " (N)", the number of pictures waiting.
const std::wstring OutboxMenuString = L"Неотправленные снимки";
const std::wstring OutboxFullCaptionString = ProductNameString + L": Неотправленные снимки";
// The service refused a picture sent again: it moved to the outbox's subfolder "Refused". Followed by its name.
const std::wstring OutboxRefusedString =
    L"Сервис не принял снимок, он перенесён в папку Refused неотправленных снимков";
const std::wstring OutboxFullString = L"Папка неотправленных снимков заполнена (не более 200 снимков и 500 МБ): этот "
                                      L"снимок не сохранён для повторной загрузки";

// Upload result window
const std::wstring UploadedLinkString = L"Изображение загружено в интернет и доступно по ссылке";
const std::wstring CopyLinkButtonString = L"Скопировать ссылку в буфер обмена";
const std::wstring AddCommentString = L"Добавить комментарий";
const std::wstring PublishCommentString = L"Опубликовать комментарий";
const std::wstring CommentHintString = L"Введите текст комментария в данное поле, доступен перевод строк";
const std::wstring EditImageString = L"Редактировать изображение";

// History window and history entries
const std::wstring HistoryCaptionString = L"История изображений";
const std::wstring DeleteSelectedString = L"Удалить";
const std::wstring SelectAllString = L"Выделить все";
const std::wstring SelectedCountString = L"Выделено: ";
const std::wstring DeleteItemString = L"Удалить";
const std::wstring EditItemImageString = L"Редактировать изображение";
const std::wstring SelectItemString = L"Выделить";
const std::wstring CopyItemLinkString = L"Копировать ссылку в буфер обмена";
const std::wstring OpenItemLinkString = L"Перейти по ссылке к изображению";
const std::wstring EditItemCommentString = L"Редактировать комментарий";
const std::wstring UploadTimeLabelString = L"Дата и время загрузки: ";
const std::wstring CommentLabelString = L"Комментарий: ";
const std::wstring NoCommentString = L"Комментарий отсутствует, хотите добавить?";
const std::wstring NewCommentCaptionString = L"Новый комментарий к скриншоту";

// Hotkeys
const std::wstring HotKeyEditCaptionString = L"Настройка \"горячих\" клавиш " + ProductNameString;
const std::wstring HotKeyEditInfoString =
    L"Выберите действие и нажмите на клавиатуре любую комбинацию клавиш для быстрого вызова функций в дальнейшем";
const std::wstring RegionShotActionString = L"Сделать снимок всего/выбор области экрана";
const std::wstring ActiveWindowShotActionString = L"Быстрый снимок только активного окна";
const std::wstring CancelShotActionString = L"Отмена";
const std::wstring CareLeftOrRightString = L"Различать левый / правый CTRL, SHIFT, ALT и WIN";
const std::wstring ApplyButtonString = L"Применить";
const std::wstring HotKeySaveErrorCaptionString =
    ProductNameString + L": Ошибка сохранения сочетаний \"горячих\" клавиш";
const std::wstring HotKeysNotUniqueString =
    L"Сочетания горячих клавиш не уникальны! Проверьте введённые комбинации на совпадение и сделайте их уникальными друг относительно друга";
const std::wstring UpdaterErrorCaptionString = ProductNameString + L": Ошибка запуска программы обновления";
const std::wstring UpdaterLaunchFailedString = L"Не удалось запустить программу обновления Updater.exe:";
const std::wstring SaveErrorCaptionString = ProductNameString + L": Ошибка сохранения изображения";
const std::wstring SaveFailedString = L"Не удалось сохранить изображение в папку";
const std::wstring SaveKeptOnDesktopString = L"Изображение сохранено на рабочем столе";
const std::wstring UploadDisabledSavedOnDesktopString =
    L"Загрузка в интернет отключена администратором. Изображение сохранено на рабочем столе";
const std::wstring SaveNotKeptString = L"Изображение не сохранено";
const std::wstring HotKeyMissingString =
    L"Не для всех действий задано сочетание горячих клавиш! Выберите пустую строку и нажмите нужную комбинацию";

// About window
const std::wstring AboutCaptionString = L"О программе " + ProductNameString;
const std::wstring VersionPrefixString = ProductNameString + L". Версия ";
const std::wstring AboutDescriptionString =
    L"Программа \"" + ProductNameString +
    L"\". Создание и сохранение снимков экрана одним кликом с возможностью моментальной загрузки созданных изображений в интернет" +
    L"\n\n" +
    L"Изменяемый контур выделения позволит точно выбрать область для снимка, добавление комментария к изображению и возможность быстрого редактирования изображения в онлайн-редакторе, а также история созданных снимков экрана - все это и еще много полезных функций и настроек в бесплатной программе " +
    ProductNameString;
const std::wstring RightsNoticeString = L"© 2026 Glimmet\nРазработка: команда Glimmet";
const std::wstring AboutSiteUrlString = L"" GLIMMET_SITE_URL;

// The constants are read-only values reachable from every module by identifier. They are built once, before the first
// window is created, and are released at process end.
