// The recogniser on Debian's Tesseract and "fast" models: rendered UI text read exactly, and the clear answers for
// missing, broken and cancelled readings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/ImageDecoding.h"
#include "recognition/TextEngine.h"

namespace {
bool ReadFile(const char* name, std::vector<char>* bytes) {
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    bytes->resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    return static_cast<bool>(in.read(bytes->data(), static_cast<std::streamsize>(bytes->size())));
}

GreyImage Fixture(const std::string& name) {
    std::vector<char> bytes;
    EXPECT_TRUE(ReadFile((std::string(GLIMMET_TEXT_FIXTURES) + "/" + name).c_str(), &bytes)) << name;
    const std::optional<RgbaImage> rgba =
        DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    GreyImage grey;
    if (!rgba)
        return grey;
    grey.width = rgba->width;
    grey.height = rgba->height;
    for (std::size_t i = 0; i < rgba->rgba.size(); i += 4)
        grey.pixels.push_back(rgba->rgba[i + 1]);
    return grey;
}

ReadRequest Request(const std::string& folder, RecognitionLanguage language = RecognitionLanguage::RussianAndEnglish) {
    ReadRequest request;
    request.modelFolder = folder;
    request.language = language;
    request.reader = &ReadFile;
    return request;
}

const std::string kModels = GLIMMET_TEST_MODELS "/";

class ModelFolder : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("glimmet-models-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Path() const { return folder.string() + "/"; }
    std::filesystem::path folder;
};
} // namespace

TEST(TextEngine, ReadsRussianAndEnglishUiTextExactly) {
    struct Case {
        const char* fixture;
        RecognitionLanguage language;
        const wchar_t* text;
    } cases[] = {
        {"text-two-lines.png", RecognitionLanguage::RussianAndEnglish, L"Привет, мир 2026\r\nHello world, 42 cats"},
        {"text-light-on-dark.png", RecognitionLanguage::RussianAndEnglish, L"Файл сохранён в 12:45"},
        {"text-light-on-dark.png", RecognitionLanguage::Russian, nullptr}, // Russian alone: the Cyrillic words
    };
    for (const Case& c : cases) {
        const ReadOutcome outcome = ReadText(Fixture(c.fixture), Request(kModels, c.language));
        ASSERT_EQ(outcome.status, ReadStatus::Text) << c.fixture;
        if (c.text)
            EXPECT_EQ(outcome.text, c.text) << c.fixture;
        else
            EXPECT_EQ(outcome.text.rfind(L"Файл сохранён", 0), 0u) << testing::PrintToString(outcome.text);
    }
}

TEST(TextEngine, ABlankPictureHasNoText) {
    GreyImage blank;
    blank.width = 300;
    blank.height = 60;
    blank.pixels.assign(300 * 60, 235);
    EXPECT_EQ(ReadText(blank, Request(kModels)).status, ReadStatus::NoText);
}

TEST_F(ModelFolder, AMissingOrBrokenModelIsNamed) {
    std::filesystem::copy_file(kModels + "eng.traineddata", folder / "eng.traineddata");
    ReadOutcome outcome = ReadText(Fixture("text-two-lines.png"), Request(Path()));
    EXPECT_EQ(outcome.status, ReadStatus::ModelMissing);
    EXPECT_EQ(outcome.modelFile, Path() + "rus.traineddata");

    // Cut short, and garbage of the same size: neither reaches the engine's asserts.
    std::vector<char> rus;
    ASSERT_TRUE(ReadFile((kModels + "rus.traineddata").c_str(), &rus));
    for (std::vector<char> broken :
         {std::vector<char>(rus.begin(), rus.begin() + rus.size() / 3), std::vector<char>(rus.size(), '\x5a')}) {
        std::ofstream((folder / "rus.traineddata").string(), std::ios::binary).write(broken.data(), broken.size());
        outcome = ReadText(Fixture("text-two-lines.png"), Request(Path()));
        EXPECT_EQ(outcome.status, ReadStatus::ModelBroken);
        EXPECT_EQ(outcome.modelFile, Path() + "rus.traineddata");
    }
    // English alone does not need the Russian model.
    outcome = ReadText(Fixture("text-two-lines.png"), Request(Path(), RecognitionLanguage::English));
    EXPECT_EQ(outcome.status, ReadStatus::Text);
}

TEST(TextEngine, ACancelledReadingReadsNothing) {
    std::atomic<bool> cancel{true};
    ReadRequest request = Request(kModels);
    request.cancel = &cancel;
    const ReadOutcome outcome = ReadText(Fixture("text-two-lines.png"), request);
    EXPECT_EQ(outcome.status, ReadStatus::Cancelled);
    EXPECT_TRUE(outcome.text.empty());
}

TEST(TextEngine, ModelTableOfContentsMustFitTheFile) {
    auto file = [](std::int32_t entries, std::vector<std::int64_t> offsets, std::size_t size) {
        std::vector<char> bytes(size, 0);
        std::memcpy(bytes.data(), &entries, sizeof entries);
        if (!offsets.empty())
            std::memcpy(bytes.data() + 4, offsets.data(), offsets.size() * 8);
        return bytes;
    };
    EXPECT_TRUE(LooksLikeModel(file(2, {20, -1}, 40)));
    EXPECT_TRUE(LooksLikeModel(file(2, {20, 40}, 40))) << "an entry may end the file";
    EXPECT_FALSE(LooksLikeModel(file(2, {20, 41}, 41 - 1)));
    EXPECT_FALSE(LooksLikeModel(file(2, {8, -1}, 40))) << "inside the table";
    EXPECT_FALSE(LooksLikeModel(file(0, {}, 40)));
    EXPECT_FALSE(LooksLikeModel(file(1000, {}, 40)));
    EXPECT_FALSE(LooksLikeModel(file(4, {20, 21}, 30))) << "the table runs past the end";
    EXPECT_FALSE(LooksLikeModel({}));
}
