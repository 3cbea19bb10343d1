#include "core/model/ModelAvailability.h"

#include "core/foundation/RawValue.h"

namespace orrinel {
namespace {

enum class Language { english, french, german };

Language languageFor(std::string_view code) {
    if (code == "de") {
        return Language::german;
    }
    if (code == "fr") {
        return Language::french;
    }
    return Language::english;
}

struct StateTexts {
    std::string_view english;
    std::string_view french;
    std::string_view german;

    std::string_view in(Language language) const {
        switch (language) {
        case Language::french:
            return french;
        case Language::german:
            return german;
        case Language::english:
            break;
        }
        return english;
    }
};

// Linux has no system model: the model is a local server that Orrinel looks for, so the texts say where it
// looks and what it does without one.
constexpr StateTexts switchedOffTitle{
    "No local model server found.",
    "Aucun serveur de modèles local trouvé.",
    "Kein lokaler Modellserver gefunden.",
};
constexpr StateTexts switchedOffExplanation{
    "Orrinel looks for a local model server on 127.0.0.1, ports 8080, 11434 and 1234 (llama-server, Ollama, "
    "LM Studio). Without one, names come only from what a file carries itself, such as a PDF’s title or "
    "a photo’s date, and only where that is clear enough for “When to rename”.",
    "Orrinel cherche un serveur de modèles local sur 127.0.0.1, ports 8080, 11434 et 1234 (llama-server, "
    "Ollama, LM Studio). Sans lui, les noms viennent seulement de ce que le fichier porte lui-même, comme le "
    "titre d’un PDF ou la date d’une photo, et seulement quand c’est assez clair pour "
    "« Quand renommer ».",
    "Orrinel sucht einen lokalen Modellserver auf 127.0.0.1, Ports 8080, 11434 und 1234 (llama-server, "
    "Ollama, LM Studio). Ohne ihn entstehen Namen nur aus dem, was eine Datei selbst mitbringt, etwa dem "
    "Titel eines PDFs oder dem Datum eines Fotos, und nur, wo das für „Wann umbenannt wird“ "
    "eindeutig genug ist.",
};
constexpr StateTexts notEligibleTitle{
    "This computer cannot run a local language model.",
    "Cet ordinateur ne peut pas faire tourner de modèle de langage local.",
    "Dieser Computer kann kein lokales Sprachmodell ausführen.",
};
constexpr StateTexts notEligibleExplanation{
    "Orrinel names files from their date and file information. Names drawn from the content need a local "
    "model server on 127.0.0.1.",
    "Orrinel nomme d’après la date et les informations du fichier. Les noms tirés du contenu exigent un "
    "serveur de modèles local sur 127.0.0.1.",
    "Orrinel benennt nach Datum und Dateiinformationen. Namen aus dem Dateiinhalt benötigen einen lokalen "
    "Modellserver auf 127.0.0.1.",
};
constexpr StateTexts notReadyTitle{
    "The local language model is still getting ready.",
    "Le modèle de langage local se prépare encore.",
    "Das lokale Sprachmodell wird noch vorbereitet.",
};
constexpr StateTexts notReadyExplanation{
    "That usually takes a while after it is switched on. Orrinel names files from their date and file "
    "information "
    "meanwhile, and will switch over on its own.",
    "Cela prend généralement un moment après l\u2019activation. Entre-temps, Orrinel nomme d\u2019après la "
    "date et "
    "les informations du fichier, et basculera de lui-même.",
    "Das dauert nach dem Einschalten meist eine Weile. Orrinel benennt inzwischen nach Datum und "
    "Dateiinformationen und wechselt von selbst, sobald es so weit ist.",
};

} // namespace

std::optional<ModelAvailability> ModelAvailability::fromRawValue(std::string_view raw) {
    return caseWithRawValue<ModelAvailability>(raw);
}

std::string_view ModelAvailability::rawValue() const {
    switch (m_value) {
    case available:
        return "available";
    case appleIntelligenceOff:
        return "appleIntelligenceOff";
    case notEligible:
        return "notEligible";
    case notReady:
        return "notReady";
    }
    return {};
}

const std::array<ModelAvailability, 4>& ModelAvailability::allCases() {
    static constexpr std::array<ModelAvailability, 4> cases{available, appleIntelligenceOff, notEligible,
                                                            notReady};
    return cases;
}

std::optional<std::string_view> ModelAvailability::title(std::string_view language) const {
    const Language lang = languageFor(language);
    switch (m_value) {
    case available:
        return std::nullopt;
    case appleIntelligenceOff:
        return switchedOffTitle.in(lang);
    case notEligible:
        return notEligibleTitle.in(lang);
    case notReady:
        return notReadyTitle.in(lang);
    }
    return std::nullopt;
}

std::optional<std::string_view> ModelAvailability::explanation(std::string_view language) const {
    const Language lang = languageFor(language);
    switch (m_value) {
    case available:
        return std::nullopt;
    case appleIntelligenceOff:
        return switchedOffExplanation.in(lang);
    case notEligible:
        return notEligibleExplanation.in(lang);
    case notReady:
        return notReadyExplanation.in(lang);
    }
    return std::nullopt;
}

} // namespace orrinel
