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

constexpr StateTexts switchedOffTitle{
    "Apple Intelligence is switched off.",
    "Apple Intelligence est désactivé.",
    "Apple Intelligence ist ausgeschaltet.",
};
constexpr StateTexts switchedOffExplanation{
    "Orrinel still names files from their date and file information, but cannot read what is inside them. "
    "Switch "
    "Apple Intelligence on in System Settings for names drawn from the content.",
    "Orrinel continue de nommer d\u2019après la date et les informations du fichier, mais ne peut pas en "
    "lire le "
    "contenu. Activez Apple Intelligence dans les Réglages Système pour des noms tirés du contenu.",
    "Orrinel benennt weiterhin nach Datum und Dateiinformationen, kann aber nicht in die Datei hineinsehen. "
    "Schalten "
    "Sie Apple Intelligence in den Systemeinstellungen ein, um Namen aus dem Inhalt zu erhalten.",
};
constexpr StateTexts notEligibleTitle{
    "This Mac does not support Apple Intelligence.",
    "Ce Mac ne prend pas en charge Apple Intelligence.",
    "Dieser Mac unterstützt Apple Intelligence nicht.",
};
constexpr StateTexts notEligibleExplanation{
    "Orrinel names files from their date and file information. Names drawn from the content need an Apple "
    "Silicon "
    "Mac.",
    "Orrinel nomme d\u2019après la date et les informations du fichier. Les noms tirés du contenu exigent un "
    "Mac "
    "Apple Silicon.",
    "Orrinel benennt nach Datum und Dateiinformationen. Namen aus dem Dateiinhalt benötigen einen Mac mit "
    "Apple "
    "Silicon.",
};
constexpr StateTexts notReadyTitle{
    "Apple Intelligence is still getting ready.",
    "Apple Intelligence se prépare encore.",
    "Apple Intelligence wird noch vorbereitet.",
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
