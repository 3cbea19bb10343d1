#include "core/model/UndoFailure.h"

#include "core/foundation/RawValue.h"

namespace orrinel {

namespace {

struct Texts {
    std::string_view english;
    std::string_view french;
    std::string_view german;

    std::string_view in(std::string_view language) const {
        if (language == "de") {
            return german;
        }
        if (language == "fr") {
            return french;
        }
        return english;
    }
};

constexpr Texts fileMissingText{
    "That file is no longer where Orrinel last saw it.",
    "Ce fichier n’est plus là où Orrinel l’a vu pour la dernière fois.",
    "Diese Datei ist nicht mehr da, wo Orrinel sie zuletzt gesehen hat.",
};
constexpr Texts folderAccessLostText{
    "Orrinel has lost access to this file’s folder. Pick it again in the Folders tab.",
    "Orrinel n’a plus accès au dossier de ce fichier. Sélectionnez-le à nouveau dans l’onglet « Dossiers ».",
    "Orrinel hat den Zugriff auf den Ordner dieser Datei verloren. Wählen Sie ihn im Reiter „Ordner“ erneut "
    "aus.",
};
constexpr Texts agedOutText{
    "That entry has dropped out of the history. Settings can remember more renames.",
    "Cette entrée est sortie de l’historique. Les réglages permettent d’en mémoriser davantage.",
    "Dieser Eintrag ist aus dem Verlauf gefallen. In den Einstellungen lassen sich mehr Umbenennungen "
    "merken.",
};

constexpr Texts historyNotSavedText{
    "Orrinel cannot save its history right now, so it left the file as it is. Free some disk space and try "
    "again.",
    "Orrinel ne peut pas enregistrer son historique pour l’instant et a laissé le fichier tel quel. Libérez "
    "de "
    "l’espace disque et réessayez.",
    "Orrinel kann seinen Verlauf gerade nicht sichern und hat die Datei unverändert gelassen. Geben Sie "
    "Speicherplatz frei und versuchen Sie es erneut.",
};

const Texts& undoTexts(UndoFailure failure) {
    static constexpr Texts renamedSince{
        "That file has been renamed again since. Undo the later rename first.",
        "Ce fichier a été renommé depuis. Annulez d’abord le renommage le plus récent.",
        "Diese Datei wurde seitdem erneut umbenannt. Widerrufen Sie zuerst die spätere Umbenennung.",
    };
    static constexpr Texts superseded{
        "Orrinel renamed this file again afterwards. Undo the newer entry first.",
        "Orrinel a renommé ce fichier une nouvelle fois ensuite. Annulez d’abord l’entrée la plus récente.",
        "Orrinel hat diese Datei danach nochmals umbenannt. Widerrufen Sie den neueren Eintrag zuerst.",
    };
    static constexpr Texts nameTaken{
        "The original name now belongs to a different file.",
        "Le nom d’origine appartient désormais à un autre fichier.",
        "Der ursprüngliche Name gehört inzwischen einer anderen Datei.",
    };
    static constexpr Texts alreadyUndone{
        "That rename has already been undone.",
        "Ce renommage a déjà été annulé.",
        "Diese Umbenennung wurde bereits widerrufen.",
    };
    switch (failure) {
    case UndoFailure::fileMissing:
        return fileMissingText;
    case UndoFailure::renamedSinceBySomeoneElse:
        return renamedSince;
    case UndoFailure::supersededByLaterRename:
        return superseded;
    case UndoFailure::originalNameTaken:
        return nameTaken;
    case UndoFailure::folderAccessLost:
        return folderAccessLostText;
    case UndoFailure::agedOut:
        return agedOutText;
    case UndoFailure::alreadyUndone:
    case UndoFailure::notUndone:
        return alreadyUndone;
    case UndoFailure::historyNotSaved:
        return historyNotSavedText;
    }
    return fileMissingText;
}

const Texts& redoTexts(UndoFailure failure) {
    static constexpr Texts renamedSince{
        "That file has been renamed since it was undone. The newer name stands.",
        "Ce fichier a été renommé depuis l’annulation. Le nom le plus récent prévaut.",
        "Diese Datei wurde seit dem Widerruf umbenannt. Der neuere Name gilt.",
    };
    static constexpr Texts superseded{
        "Orrinel renamed this file again afterwards. The newer entry stands.",
        "Orrinel a renommé ce fichier une nouvelle fois ensuite. L’entrée la plus récente prévaut.",
        "Orrinel hat diese Datei danach nochmals umbenannt. Der neuere Eintrag gilt.",
    };
    static constexpr Texts nameTaken{
        "The name Orrinel gave it now belongs to a different file.",
        "Le nom donné par Orrinel appartient désormais à un autre fichier.",
        "Der Name von Orrinel gehört inzwischen einer anderen Datei.",
    };
    static constexpr Texts notUndone{
        "That file already has the name Orrinel gave it.",
        "Ce fichier porte déjà le nom donné par Orrinel.",
        "Diese Datei trägt bereits den Namen von Orrinel.",
    };
    switch (failure) {
    case UndoFailure::fileMissing:
        return fileMissingText;
    case UndoFailure::renamedSinceBySomeoneElse:
        return renamedSince;
    case UndoFailure::supersededByLaterRename:
        return superseded;
    case UndoFailure::originalNameTaken:
        return nameTaken;
    case UndoFailure::folderAccessLost:
        return folderAccessLostText;
    case UndoFailure::agedOut:
        return agedOutText;
    case UndoFailure::alreadyUndone:
    case UndoFailure::notUndone:
        return notUndone;
    case UndoFailure::historyNotSaved:
        return historyNotSavedText;
    }
    return fileMissingText;
}

} // namespace

std::optional<UndoFailure> UndoFailure::fromRawValue(std::string_view raw) {
    return caseWithRawValue<UndoFailure>(raw);
}

const std::array<UndoFailure, 9>& UndoFailure::allCases() {
    static constexpr std::array<UndoFailure, 9> cases{
        fileMissing,
        renamedSinceBySomeoneElse,
        supersededByLaterRename,
        originalNameTaken,
        folderAccessLost,
        agedOut,
        alreadyUndone,
        notUndone,
        historyNotSaved,
    };
    return cases;
}

std::string_view UndoFailure::rawValue() const {
    switch (m_value) {
    case fileMissing:
        return "fileMissing";
    case renamedSinceBySomeoneElse:
        return "renamedSinceBySomeoneElse";
    case supersededByLaterRename:
        return "supersededByLaterRename";
    case originalNameTaken:
        return "originalNameTaken";
    case folderAccessLost:
        return "folderAccessLost";
    case agedOut:
        return "agedOut";
    case alreadyUndone:
        return "alreadyUndone";
    case notUndone:
        return "notUndone";
    case historyNotSaved:
        return "historyNotSaved";
    }
    return "fileMissing";
}

std::string_view UndoFailure::undoMessage(std::string_view language) const {
    return undoTexts(*this).in(language);
}

std::string_view UndoFailure::redoMessage(std::string_view language) const {
    return redoTexts(*this).in(language);
}

} // namespace orrinel
