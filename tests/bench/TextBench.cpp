// The text from the screen: the character error rate of the reading on UI text this program renders itself with
// GDI (Tahoma, and Segoe UI where the system has it; 8 to 14 pt at 100 % and 150 %; dark on light and light on dark;
// Russian, English, mixed, digits), and the time to read a 1000x300 region. Run under Wine by text-bench.sh, which
// times Debian's native `tesseract` command on the same pictures, written here as PGM files into the folder of the
// first argument (none written without it).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "PerformanceClock.h"
#include "base/Utf8.h"
#include "platform/Files.h"
#include "recognition/GreyImage.h"
#include "recognition/RecognisedText.h"
#include "recognition/TextEngine.h"
#include "recognition/TextPreparation.h"

namespace {
const wchar_t* const kTexts[][2] = {
    {L"russian", L"Выберите область экрана и нажмите Enter, чтобы сохранить снимок."},
    {L"english", L"Select an area of the screen and press Enter to save the picture."},
    {L"mixed", L"Файл Glimmet_2026.png загружен на сервер, ссылка скопирована."},
    {L"digits", L"Размер 1920 x 1080, 24 бита, 3.7 МБ, 15:42:08 30.12.2026"},
};

bool ReadFile(const char* name, std::vector<char>* bytes) {
    const auto read = ReadWholeFile(FromUtf8(name), 64u << 20);
    if (!read)
        return false;
    bytes->assign(read->begin(), read->end());
    return true;
}

std::wstring ModelFolder() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring folder = exe;
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"tessdata\\";
}

int CALLBACK FontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FontPresent(const wchar_t* face) {
    HDC dc = GetDC(nullptr);
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    EnumFontFamiliesExW(dc, &wanted, &FontFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// The lines drawn as a dialog draws them (ClearType off: what Wine and a plain desktop show), in grey.
GreyImage Render(const std::vector<std::wstring>& lines, const wchar_t* face, int points, int dpi, bool lightOnDark,
                 int width = 0, int height = 0) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HFONT font = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = metrics.tmHeight + metrics.tmExternalLeading + MulDiv(4, dpi, 96);
    const int margin = MulDiv(8, dpi, 96);
    int textWidth = 0;
    for (const std::wstring& line : lines) {
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        textWidth = std::max<int>(textWidth, size.cx);
    }
    if (!width)
        width = textWidth + 2 * margin;
    if (!height)
        height = lineHeight * static_cast<int>(lines.size()) + 2 * margin;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const COLORREF ground = lightOnDark ? RGB(32, 34, 38) : RGB(240, 240, 240);
    HBRUSH brush = CreateSolidBrush(ground);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, lightOnDark ? RGB(232, 232, 232) : RGB(0, 0, 0));
    for (size_t i = 0; i < lines.size(); ++i)
        TextOutW(dc, margin, margin + static_cast<int>(i) * lineHeight, lines[i].c_str(),
                 static_cast<int>(lines[i].size()));
    GdiFlush();
    const GreyImage grey =
        GreyOf(PixelView{static_cast<const std::uint8_t*>(bits), width, height, width * 4}, 0, 0, width, height);
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldFont);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
    return grey;
}

// Levenshtein distance over UTF-16 units (all of these texts are in the basic plane).
size_t EditDistance(const std::wstring& a, const std::wstring& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::wstring OneLine(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text)
        out += (c == L'\r' || c == L'\n') ? L' ' : c;
    return ClipboardTextOf(out);
}

void WritePgm(const std::wstring& path, const GreyImage& picture) {
    std::ofstream out(path.c_str(), std::ios::binary);
    out << "P5\n" << picture.width << " " << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.pixels.data()),
              static_cast<std::streamsize>(picture.pixels.size()));
}

struct Tally {
    size_t errors = 0;
    size_t characters = 0;
    double Percent() const { return characters ? 100.0 * static_cast<double>(errors) / characters : 0; }
};
} // namespace

int wmain(int argc, wchar_t** argv) {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::wstring out = argc > 1 ? std::wstring(argv[1]) + L"\\" : L"";
    ReadRequest request;
    request.modelFolder = ToUtf8(ModelFolder());
    request.reader = &ReadFile;

    std::vector<const wchar_t*> faces = {L"Tahoma"};
    if (FontPresent(L"Segoe UI"))
        faces.push_back(L"Segoe UI");
    else
        std::printf("Segoe UI is not on this system: Tahoma only\n");

    std::map<int, Tally> bySize;
    std::map<std::string, Tally> byKind;
    int pictures = 0;
    for (const wchar_t* face : faces)
        for (int points = 8; points <= 14; ++points)
            for (int dpi : {96, 144})
                for (bool dark : {false, true})
                    for (const auto& text : kTexts) {
                        const GreyImage picture = Render({text[1]}, face, points, dpi, dark);
                        const ReadOutcome outcome = ReadText(picture, request);
                        const std::wstring read = OneLine(outcome.text), wanted = OneLine(text[1]);
                        const size_t errors = EditDistance(wanted, read);
                        bySize[points].errors += errors;
                        bySize[points].characters += wanted.size();
                        Tally& kind = byKind[ToUtf8(text[0]) + (dark ? ", light on dark" : ", dark on light")];
                        kind.errors += errors;
                        kind.characters += wanted.size();
                        if (errors)
                            std::printf("%ls %d pt %d dpi %s %ls: %zu errors: %s\n", face, points, dpi,
                                        dark ? "light on dark" : "dark on light", text[0], errors,
                                        ToUtf8(read).c_str());
                        if (!out.empty() && dpi == 96 && !dark)
                            WritePgm(out + L"line-" + std::to_wstring(points) + L"pt-" + face[0] + text[0] + L".pgm",
                                     picture);
                        ++pictures;
                    }
    std::printf("%d pictures read\n", pictures);
    Tally nineUp;
    for (const auto& [points, tally] : bySize) {
        bench::Line("character error rate, " + std::to_string(points) + " pt (Wine)", tally.Percent(), "%",
                    points == 8 ? "<= 3 %" : "<= 1 %");
        if (points >= 9) {
            nineUp.errors += tally.errors;
            nineUp.characters += tally.characters;
        }
    }
    bench::Line("character error rate, 9 to 14 pt (Wine)", nineUp.Percent(), "%", "<= 1 %");
    for (const auto& [kind, tally] : byKind)
        bench::Line("character error rate, " + kind + " (Wine)", tally.Percent(), "%");

    // A 1000x300 region of 9 pt Tahoma lines: the reading as the program does it, its engine made and freed each
    // time; the median of five.
    std::vector<std::wstring> lines;
    for (int i = 0; lines.size() < 14; ++i)
        lines.push_back(std::wstring(kTexts[i % 4][1]).substr(0, 58));
    const GreyImage region = Render(lines, L"Tahoma", 9, 96, false, 1000, 300);
    std::vector<double> times;
    ReadOutcome outcome;
    for (int run = 0; run < 5; ++run) {
        const double start = bench::NowMs();
        outcome = ReadText(region, request);
        times.push_back(bench::NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("1000x300 region: %zu characters read\n", outcome.text.size());
    std::printf("WINE_REGION_MS %.1f\n", times[2]);
    if (!out.empty()) {
        WritePgm(out + L"region-1000x300.pgm", region);
        const PreparedPicture prepared = PrepareForReading(region);
        WritePgm(out + L"region-1000x300-prepared.pgm", prepared.image);
        std::printf("prepared: %dx%d, scale %.2f\n", prepared.image.width, prepared.image.height, prepared.scale);
    }
    return 0;
}
