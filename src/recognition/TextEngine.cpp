#include "recognition/TextEngine.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "base/Utf8.h"
#include "recognition/RecognisedText.h"
#include "recognition/TextPreparation.h"

namespace {
// Our pictures are prepared to what a 300 dpi scan of 10 pt text would give.
constexpr int kPreparedResolution = 300;
constexpr std::int32_t kLargestTableOfContents = 64; // the format has about two dozen entries

bool Cancelled(const ReadRequest& request) {
    return request.cancel && request.cancel->load();
}

bool CancelAsked(void* flag, int /*words*/) {
    return static_cast<const std::atomic<bool>*>(flag)->load();
}

std::string LanguagesOf(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : "+") + name;
    return joined;
}

struct Engine {
    tesseract::TessBaseAPI api;
    ~Engine() { api.End(); }
};

bool StartEngine(Engine& engine, const ReadRequest& request, const std::string& languages) {
    // Messages would go to a console the program does not have.
    setMsgSeverity(L_SEVERITY_NONE);
    return engine.api.Init(request.modelFolder.c_str(), 0, languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0,
                           nullptr, nullptr, false, request.reader) == 0;
}

// A missing or cut-short model is named before the engine meets it.
ReadOutcome CheckModels(const ReadRequest& request) {
    for (const std::string& name : ModelNamesOf(request.language)) {
        std::vector<char> bytes;
        const std::string file = ModelFileOf(request.modelFolder, name);
        if (!request.reader(file.c_str(), &bytes))
            return {ReadStatus::ModelMissing, {}, file};
        if (!LooksLikeModel(bytes))
            return {ReadStatus::ModelBroken, {}, file};
    }
    return {ReadStatus::Text, {}, {}};
}

ReadOutcome Recognise(const PreparedPicture& prepared, const ReadRequest& request) {
    ReadOutcome outcome;
    const std::vector<std::string> names = ModelNamesOf(request.language);
    auto engine = std::make_unique<Engine>();
    if (!StartEngine(*engine, request, LanguagesOf(names))) {
        // Name the model that would not load on its own; the main one when each loads alone.
        outcome.status = ReadStatus::ModelBroken;
        outcome.modelFile = ModelFileOf(request.modelFolder, names.front());
        for (const std::string& name : names) {
            Engine alone;
            if (!StartEngine(alone, request, name)) {
                outcome.modelFile = ModelFileOf(request.modelFolder, name);
                break;
            }
        }
        return outcome;
    }
    tesseract::TessBaseAPI& api = engine->api;
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &CancelAsked;
    monitor.cancel_this = const_cast<std::atomic<bool>*>(request.cancel);
    std::atomic<bool> never{false};
    if (!request.cancel)
        monitor.cancel_this = &never;
    // The whole picture as one block, or each line's band as one line.
    std::vector<LineRows> bands = prepared.lines;
    if (prepared.layout == TextLayout::Block)
        bands = {LineRows{0, prepared.image.height}};
    api.SetPageSegMode(prepared.layout == TextLayout::Block ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_SINGLE_LINE);
    std::string read;
    for (const LineRows& band : bands) {
        // Each band as a picture of its own: a rectangle of the whole picture reads worse in the line layout.
        const int width = prepared.image.width;
        api.SetImage(prepared.image.pixels.data() + static_cast<std::size_t>(band.top) * width, width,
                     band.bottom - band.top, 1, width);
        api.SetSourceResolution(kPreparedResolution);
        const int recognised = api.Recognize(&monitor);
        if (Cancelled(request))
            return {ReadStatus::Cancelled, {}, {}};
        if (recognised != 0)
            return {ReadStatus::Failed, {}, {}};
        const std::unique_ptr<char[]> text(api.GetUTF8Text());
        if (text)
            read += std::string(text.get()) + "\n";
    }
    outcome.text = ClipboardTextOf(WithConsistentScripts(FromUtf8(read)));
    outcome.status = outcome.text.empty() ? ReadStatus::NoText : ReadStatus::Text;
    return outcome;
}
} // namespace

std::string ModelFileOf(const std::string& folder, const std::string& modelName) {
    return folder + modelName + ".traineddata";
}

bool LooksLikeModel(const std::vector<char>& bytes) {
    std::int32_t entries = 0;
    if (bytes.size() < sizeof entries)
        return false;
    std::memcpy(&entries, bytes.data(), sizeof entries);
    if (entries <= 0 || entries > kLargestTableOfContents)
        return false; // also a file written on a big-endian machine, which these packages never hold
    const std::size_t tableEnd = sizeof entries + static_cast<std::size_t>(entries) * sizeof(std::int64_t);
    if (bytes.size() < tableEnd)
        return false;
    for (std::int32_t i = 0; i < entries; ++i) {
        std::int64_t offset = 0;
        std::memcpy(&offset, bytes.data() + sizeof entries + i * sizeof offset, sizeof offset);
        if (offset != -1 &&
            (offset < static_cast<std::int64_t>(tableEnd) || offset > static_cast<std::int64_t>(bytes.size())))
            return false;
    }
    return true;
}

ReadOutcome ReadText(const GreyImage& selection, const ReadRequest& request) {
    try {
        if (!request.reader)
            return {ReadStatus::Failed, {}, {}};
        const ReadOutcome models = CheckModels(request);
        if (models.status != ReadStatus::Text)
            return models;
        const PreparedPicture prepared = PrepareForReading(selection);
        if (prepared.image.Empty())
            return {ReadStatus::NoText, {}, {}};
        if (Cancelled(request))
            return {ReadStatus::Cancelled, {}, {}};
        return Recognise(prepared, request);
    } catch (...) {
        // The engine's allocations are owned and freed on the way out; the program goes on.
        return {ReadStatus::Failed, {}, {}};
    }
}
