#pragma once

#include "core/foundation/Expected.h"
#include "platform/bitmap/Bitmap.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// Text recognition over tesseract: the most accurate engine, with its dictionaries for language correction.
// The engine and its language data are loaded on first use and kept for the next picture, since loading them
// takes longer than reading most pictures; one picture is read at a time.
class TextRecognizer {
public:
    // Recognising the words of one picture stops after this long; what was found until then is dropped.
    static constexpr std::chrono::milliseconds defaultEffortLimit{8'000};

    // Language tags in order of preference ("de-CH", "en-US", ...); each maps to the tesseract data of its
    // language, repeats dropped.
    explicit TextRecognizer(std::vector<std::string> languageTags,
                            std::chrono::milliseconds effortLimit = defaultEffortLimit);
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // The recognised lines in reading order, each without its line break; the error is tesseract's complaint.
    Expected<std::vector<std::string>, std::string> recogniseLines(const Bitmap& image) const;

    // The tesseract language string, such as "deu+fra+eng".
    const std::string& tesseractLanguages() const { return m_languages; }

    static std::string tesseractLanguage(std::string_view languageTag);

private:
    struct Engine;

    std::string m_languages;
    std::chrono::milliseconds m_effortLimit;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<Engine> m_engine; // guarded by m_mutex
};

} // namespace orrinel
