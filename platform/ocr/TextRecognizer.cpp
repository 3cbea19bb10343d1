#include "platform/ocr/TextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>

namespace orrinel {
namespace {

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};

} // namespace

struct TextRecognizer::Engine {
    tesseract::TessBaseAPI api;
};

std::string TextRecognizer::tesseractLanguage(std::string_view languageTag) {
    std::string_view primary = languageTag.substr(0, languageTag.find_first_of("-_"));
    if (primary == "de") {
        return "deu";
    }
    if (primary == "fr") {
        return "fra";
    }
    if (primary == "en") {
        return "eng";
    }
    return std::string(primary);
}

TextRecognizer::TextRecognizer(std::vector<std::string> languageTags, std::chrono::milliseconds effortLimit)
    : m_effortLimit(effortLimit) {
    std::vector<std::string> seen;
    for (const auto& tag : languageTags) {
        std::string language = tesseractLanguage(tag);
        if (language.empty() || std::find(seen.begin(), seen.end(), language) != seen.end()) {
            continue;
        }
        seen.push_back(language);
        if (!m_languages.empty()) {
            m_languages += '+';
        }
        m_languages += language;
    }
}

Expected<std::vector<std::string>, std::string> TextRecognizer::recogniseLines(const Bitmap& image) const {
    if (image.isEmpty() || image.pixels.size() < static_cast<size_t>(image.bytesPerRow()) * image.height) {
        return unexpected(std::string("The image is empty."));
    }
    std::lock_guard lock(m_mutex);
    if (!m_engine) {
        auto engine = std::make_unique<Engine>();
        // Tesseract writes its diagnostics to standard error unless told where else.
        engine->api.SetVariable("debug_file", "/dev/null");
        if (engine->api.Init(nullptr, m_languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
            return unexpected("The recognition data for " + m_languages + " could not be loaded.");
        }
        m_engine = std::move(engine);
    }
    tesseract::TessBaseAPI& api = m_engine->api;
    // What this picture left behind goes before the next; the language data stays.
    struct Cleared {
        tesseract::TessBaseAPI& api;
        ~Cleared() { api.Clear(); }
    } cleared{api};
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(image.pixels.data(), image.width, image.height, image.bytesPerPixel(), image.bytesPerRow());
    // Our bitmaps carry no resolution; pages are rendered at about 150 dots per inch.
    api.SetSourceResolution(150);
    tesseract::ETEXT_DESC monitor;
    monitor.set_deadline_msecs(static_cast<int32_t>(m_effortLimit.count()));
    if (api.Recognize(&monitor) != 0) {
        if (monitor.deadline_exceeded()) {
            return unexpected(std::string("Text recognition took too long."));
        }
        return unexpected(std::string("Text recognition failed."));
    }
    std::vector<std::string> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) {
        return lines;
    }
    do {
        std::unique_ptr<char, TextDeleter> raw(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!raw) {
            continue;
        }
        std::string line(raw.get());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") != std::string::npos) {
            lines.push_back(std::move(line));
        }
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

TextRecognizer::~TextRecognizer() = default;

} // namespace orrinel
