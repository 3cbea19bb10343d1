#include "core/model/Strings.h"

#include "core/foundation/Text.h"
#include "core/model/ModelAvailability.h"
#include "core/model/UndoFailure.h"
#include "core/model/VLMDownloadFailure.h"
#include "core/naming/NameToken.h"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>

namespace orrinel::Strings {
namespace {

struct Wording {
    std::string_view en;
    std::string_view fr;
    std::string_view de;
};

// Codes are compared whole and exactly: "DE" and "de-CH" read English, as the texts kept beside their own
// types (undo failures, download failures, model availability) do.
std::string pick(std::string_view language, const Wording& wording) {
    if (language == "de") {
        return std::string(wording.de);
    }
    if (language == "fr") {
        return std::string(wording.fr);
    }
    return std::string(wording.en);
}

enum class Language { en, fr, de };

Language languageOf(std::string_view code) {
    if (code == "de") {
        return Language::de;
    }
    if (code == "fr") {
        return Language::fr;
    }
    return Language::en;
}

// Plain decimal digits with a minus sign where needed; fmt never groups digits unless asked for a locale.
std::string decimal(int64_t value) {
    return fmt::format("{}", value);
}

std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (const auto piece : pieces) {
        out += piece;
    }
    return out;
}

// English leaves folder names bare; French and German always quote them.
std::string quotedFolder(std::string_view name, Language language) {
    switch (language) {
    case Language::fr:
        return joined({"« ", name, " »"});
    case Language::de:
        return joined({"„", name, "“"});
    case Language::en:
        break;
    }
    return std::string(name);
}

} // namespace

std::string language(const std::vector<std::string>& preferredLanguages) {
    for (const auto& entry : preferredLanguages) {
        std::string code = entry.substr(0, 2);
        std::transform(code.begin(), code.end(), code.begin(), text::asciiLower);
        if (std::find(supportedLanguages.begin(), supportedLanguages.end(), code) !=
            supportedLanguages.end()) {
            return code;
        }
    }
    return "en";
}

std::vector<std::string> preferredLanguages(const EnvironmentLookup& environment) {
    std::vector<std::string> languages;
    if (const auto list = environment("LANGUAGE")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto entry = rest.substr(0, colon);
            if (!entry.empty()) {
                languages.emplace_back(entry);
            }
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = environment(name); value && !value->empty()) {
            languages.push_back(std::move(*value));
        }
    }
    return languages;
}

std::string systemLanguage(const EnvironmentLookup& environment) {
    return language(preferredLanguages(environment));
}

std::string languageName(std::string_view code) {
    if (code == "de") {
        return "Deutsch";
    }
    if (code == "fr") {
        return "Français";
    }
    return "English";
}

// Texts with arguments and counted texts.

std::string addFolderNamed(std::string_view folderName, std::string_view language) {
    switch (languageOf(language)) {
    case Language::fr:
        return joined({"Ajouter « ", folderName, " »"});
    case Language::de:
        return joined({"„", folderName, "“ hinzufügen"});
    case Language::en:
        break;
    }
    return joined({"Add ", folderName});
}

std::string folderInsideWatched(std::string_view watchedFolderName, std::string_view language) {
    const auto lang = languageOf(language);
    const auto name = quotedFolder(watchedFolderName, lang);
    switch (lang) {
    case Language::fr:
        return joined(
            {"Ce dossier se trouve dans ", name,
             ", déjà surveillé par Orrinel — les sous-dossiers sont inclus, il n’y a donc rien à faire."});
    case Language::de:
        return joined(
            {"Dieser Ordner liegt in ", name,
             ", das Orrinel bereits überwacht — Unterordner sind eingeschlossen, es ist also nichts weiter "
             "zu tun."});
    case Language::en:
        break;
    }
    return joined(
        {"That folder is inside ", name,
         ", which Orrinel already watches — subfolders are included, so there is nothing more to do."});
}

std::string folderInsideWatchedShort(std::string_view watchedFolderName, std::string_view language) {
    const auto lang = languageOf(language);
    const auto name = quotedFolder(watchedFolderName, lang);
    switch (lang) {
    case Language::fr:
        return joined({"Ce dossier se trouve dans ", name, ", déjà surveillé par Orrinel."});
    case Language::de:
        return joined({"Dieser Ordner liegt in ", name, ", das Orrinel bereits überwacht."});
    case Language::en:
        break;
    }
    return joined({"That folder is inside ", name, ", which Orrinel already watches."});
}

std::string alreadyWatched(std::string_view folderName, std::string_view language) {
    const auto lang = languageOf(language);
    const auto name = quotedFolder(folderName, lang);
    switch (lang) {
    case Language::fr:
        return joined({name, " est déjà surveillé."});
    case Language::de:
        return joined({name, " wird bereits überwacht."});
    case Language::en:
        break;
    }
    return joined({name, " is already being watched."});
}

std::string folderLimitReached(int64_t limit, std::string_view language) {
    const auto count = decimal(limit);
    switch (languageOf(language)) {
    case Language::fr:
        return joined(
            {"Orrinel surveille jusqu’à ", count, " dossiers. Retirez-en un avant d’en ajouter un autre."});
    case Language::de:
        return joined({"Orrinel überwacht bis zu ", count,
                       " Ordner. Entfernen Sie einen, bevor Sie einen weiteren hinzufügen."});
    case Language::en:
        break;
    }
    return joined({"Orrinel watches up to ", count, " folders. Remove one before adding another."});
}

std::string lostAccessTo(std::string_view folderName, std::string_view language) {
    const auto lang = languageOf(language);
    const auto name = quotedFolder(folderName, lang);
    switch (lang) {
    case Language::fr:
        return joined({"Orrinel n’a plus accès à ", name, "."});
    case Language::de:
        return joined({"Orrinel hat den Zugriff auf ", name, " verloren."});
    case Language::en:
        break;
    }
    return joined({"Orrinel has lost access to ", name, "."});
}

std::string renamedWithDifferentName(std::string_view fileName, std::string_view language) {
    switch (languageOf(language)) {
    case Language::fr:
        return joined({"Le nom était pris : le fichier s’appelle désormais « ", fileName, " »."});
    case Language::de:
        return joined({"Der Name war belegt, daher heisst die Datei jetzt „", fileName, "“."});
    case Language::en:
        break;
    }
    return joined({"That name was taken, so the file is now called “", fileName, "”."});
}

std::string renamedShortened(std::string_view fileName, std::string_view language) {
    switch (languageOf(language)) {
    case Language::fr:
        return joined({"Le nom était trop long : le fichier s’appelle désormais « ", fileName, " »."});
    case Language::de:
        return joined({"Der Name war zu lang, daher heisst die Datei jetzt „", fileName, "“."});
    case Language::en:
        break;
    }
    return joined({"That name was too long, so the file is now called “", fileName, "”."});
}

std::string renamedShortenedAndTaken(std::string_view fileName, std::string_view language) {
    switch (languageOf(language)) {
    case Language::fr:
        return joined(
            {"Le nom était trop long et le nom raccourci était pris : le fichier s’appelle désormais « ",
             fileName, " »."});
    case Language::de:
        return joined(
            {"Der Name war zu lang und der gekürzte Name war belegt, daher heisst die Datei jetzt „",
             fileName, "“."});
    case Language::en:
        break;
    }
    return joined({"That name was too long and the shortened name was taken, so the file is now called “",
                   fileName, "”."});
}

std::string renamedCorrected(std::string_view fileName, std::string_view language) {
    switch (languageOf(language)) {
    case Language::fr:
        return joined(
            {"Ce nom ne pouvait pas servir tel quel : le fichier s’appelle désormais « ", fileName, " »."});
    case Language::de:
        return joined({"Der Name war so nicht möglich, daher heisst die Datei jetzt „", fileName, "“."});
    case Language::en:
        break;
    }
    return joined({"That name could not be used as typed, so the file is now called “", fileName, "”."});
}

std::string renamedCorrectedAndTaken(std::string_view fileName, std::string_view language) {
    switch (languageOf(language)) {
    case Language::fr:
        return joined(
            {"Ce nom ne pouvait pas servir tel quel et le nom corrigé était pris : le fichier s’appelle "
             "désormais « ",
             fileName, " »."});
    case Language::de:
        return joined(
            {"Der Name war so nicht möglich und der korrigierte Name war belegt, daher heisst die Datei "
             "jetzt „",
             fileName, "“."});
    case Language::en:
        break;
    }
    return joined(
        {"That name could not be used as typed and the corrected name was taken, so the file is now "
         "called “",
         fileName, "”."});
}

std::string redoneWithDifferentName(std::string_view fileName, std::string_view language) {
    switch (languageOf(language)) {
    case Language::fr:
        return joined({"Le nom voulu était pris : le fichier s’appelle désormais « ", fileName, " »."});
    case Language::de:
        return joined({"Der gewünschte Name war belegt, daher heisst die Datei jetzt „", fileName, "“."});
    case Language::en:
        break;
    }
    return joined({"The name was taken, so the file is now called “", fileName, "”."});
}

std::string undoneWithDifferentName(std::string_view fileName, std::string_view language) {
    switch (languageOf(language)) {
    case Language::fr:
        return joined({"Le nom d’origine était pris : le fichier s’appelle désormais « ", fileName, " »."});
    case Language::de:
        return joined({"Der ursprüngliche Name war belegt, daher heisst die Datei jetzt „", fileName, "“."});
    case Language::en:
        break;
    }
    return joined({"The original name was taken, so the file is now called “", fileName, "”."});
}

std::string filesWaitingShort(int64_t count, std::string_view language) {
    const auto lang = languageOf(language);
    if (count == 1) {
        return pick(language, {.en = "1 file waiting", .fr = "1 fichier en attente", .de = "1 Datei wartet"});
    }
    switch (lang) {
    case Language::fr:
        return decimal(count) + " fichiers en attente";
    case Language::de:
        return decimal(count) + " Dateien warten";
    case Language::en:
        break;
    }
    return decimal(count) + " files waiting";
}

std::string filesWaiting(int64_t count, std::string_view language) {
    const auto lang = languageOf(language);
    if (count == 1) {
        return pick(language,
                    {.en = "1 file is waiting.", .fr = "1 fichier en attente.", .de = "1 Datei wartet."});
    }
    switch (lang) {
    case Language::fr:
        return decimal(count) + " fichiers en attente.";
    case Language::de:
        return decimal(count) + " Dateien warten.";
    case Language::en:
        break;
    }
    return decimal(count) + " files are waiting.";
}

std::string filesWaitingNotice(int64_t count, std::string_view language) {
    return filesWaiting(count, language);
}

// The singular or plural word follows the folder count alone; the rename count always takes the plural.
std::string menuStatus(int64_t watchedFolders, int64_t renames, std::string_view language) {
    const bool one = watchedFolders == 1;
    switch (languageOf(language)) {
    case Language::fr:
        return joined({decimal(watchedFolders), one ? " dossier surveillé" : " dossiers surveillés", " · ",
                       decimal(renames), " renommés"});
    case Language::de:
        return joined({decimal(watchedFolders), " Ordner überwacht · ", decimal(renames), " umbenannt"});
    case Language::en:
        break;
    }
    return joined({"Watching ", decimal(watchedFolders), one ? " folder" : " folders", " · ",
                   decimal(renames), " renamed"});
}

// Status and readiness.

std::string readingFiles(std::string_view language) {
    return pick(language, {.en = "Orrinel is reading files.",
                           .fr = "Orrinel lit des fichiers.",
                           .de = "Orrinel liest gerade Dateien."});
}

std::string pausedNotice(std::string_view language) {
    return pick(language, {.en = "Paused — new files are not being renamed.",
                           .fr = "Suspendu — les nouveaux fichiers ne sont pas renommés.",
                           .de = "Pausiert — neue Dateien werden nicht umbenannt."});
}

std::string pausedOnBattery(std::string_view language) {
    return pick(language,
                {.en = "Renaming is paused while this computer is on battery.",
                 .fr = "Le renommage est en pause tant que cet ordinateur fonctionne sur batterie.",
                 .de = "Das Umbenennen pausiert, solange dieser Computer im Batteriebetrieb läuft."});
}

std::string batteryHint(std::string_view language) {
    return pick(
        language,
        {.en = "Switch on “Rename on battery power too” — or plug this computer in.",
         .fr = "Activez « Renommer aussi sur batterie » — ou branchez l’ordinateur sur secteur.",
         .de = "Schalten Sie „Auch im Batteriebetrieb umbenennen“ ein — oder schließen Sie den Computer "
               "ans Stromnetz an."});
}

std::string pausedHot(std::string_view language) {
    return pick(language, {.en = "Renaming is paused until this computer cools down.",
                           .fr = "Le renommage est en pause le temps que cet ordinateur refroidisse.",
                           .de = "Das Umbenennen pausiert, bis dieser Computer abgekühlt ist."});
}

std::string pausedHistoryUnsaved(std::string_view language) {
    return pick(language,
                {.en = "Renaming is paused: Orrinel cannot save its history.",
                 .fr = "Le renommage est en pause : Orrinel ne peut pas enregistrer son historique.",
                 .de = "Das Umbenennen pausiert: Orrinel kann seinen Verlauf nicht sichern."});
}

std::string historyUnsavedHint(std::string_view language) {
    return pick(
        language,
        {.en = "Free some disk space, or let Orrinel write to its data folder. It will carry on by itself.",
         .fr = "Libérez de l’espace disque ou autorisez Orrinel à écrire dans son dossier de données. Cela "
               "reprendra tout seul.",
         .de = "Geben Sie Speicherplatz frei oder erlauben Sie Orrinel, in seinen Datenordner zu schreiben. "
               "Es geht von selbst weiter."});
}

std::string carriesOnByItself(std::string_view language) {
    return pick(language, {.en = "It will carry on by itself. Nothing is lost in the meantime.",
                           .fr = "Cela reprendra tout seul. Rien n’est perdu.",
                           .de = "Es geht von selbst weiter. Nichts geht dabei verloren."});
}

std::string renameOnBatteryToo(std::string_view language) {
    return pick(language, {.en = "Rename on battery too",
                           .fr = "Renommer aussi sur batterie",
                           .de = "Auch im Batteriebetrieb umbenennen"});
}

std::string paused(std::string_view language) {
    return pick(language, {.en = "Paused", .fr = "Suspendu", .de = "Pausiert"});
}

std::string intelligenceOn(std::string_view language) {
    return pick(language,
                {.en = "A local language model is ready. Orrinel reads files on this computer.",
                 .fr = "Un modèle de langage local est prêt. Orrinel lit les fichiers sur cet ordinateur.",
                 .de = "Ein lokales Sprachmodell ist bereit. Orrinel liest Dateien auf diesem Computer."});
}

// Every state but available has both texts.
std::string intelligenceOff(std::string_view language) {
    return std::string(ModelAvailability(ModelAvailability::appleIntelligenceOff).title(language).value());
}

std::string intelligenceNotEligible(std::string_view language) {
    return std::string(ModelAvailability(ModelAvailability::notEligible).title(language).value());
}

std::string intelligenceNotReady(std::string_view language) {
    return std::string(ModelAvailability(ModelAvailability::notReady).title(language).value());
}

std::string intelligenceOffExplanation(std::string_view language) {
    return std::string(
        ModelAvailability(ModelAvailability::appleIntelligenceOff).explanation(language).value());
}

std::string intelligenceNotEligibleExplanation(std::string_view language) {
    return std::string(ModelAvailability(ModelAvailability::notEligible).explanation(language).value());
}

std::string intelligenceNotReadyExplanation(std::string_view language) {
    return std::string(ModelAvailability(ModelAvailability::notReady).explanation(language).value());
}

// Folders tab, new-folder sheet and folder-access banner.

std::string foldersTab(std::string_view language) {
    return pick(language, {.en = "Folders", .fr = "Dossiers", .de = "Ordner"});
}

std::string noFoldersYet(std::string_view language) {
    return pick(language, {.en = "No folders yet.",
                           .fr = "Aucun dossier pour l’instant.",
                           .de = "Noch kein Ordner ausgewählt."});
}

std::string noFoldersExplanation(std::string_view language) {
    return pick(
        language,
        {.en = "Pick a folder — Downloads, say — and Orrinel will name new files after what is inside them.",
         .fr = "Choisissez un dossier — « Téléchargements », par exemple — et Orrinel renommera les nouveaux "
               "fichiers d’après leur contenu.",
         .de = "Wählen Sie einen Ordner — etwa „Downloads“ — und Orrinel benennt neue Dateien nach ihrem "
               "Inhalt."});
}

std::string addFolderEllipsis(std::string_view language) {
    return pick(language, {.en = "Add folder…", .fr = "Ajouter un dossier…", .de = "Ordner hinzufügen…"});
}

std::string subfoldersIncluded(std::string_view language) {
    return pick(language, {.en = "Subfolders are included.",
                           .fr = "Les sous-dossiers sont inclus.",
                           .de = "Unterordner sind eingeschlossen."});
}

std::string options(std::string_view language) {
    return pick(language, {.en = "Options", .fr = "Réglages", .de = "Einstellungen"});
}

std::string removeFolder(std::string_view language) {
    return pick(language, {.en = "Remove folder", .fr = "Retirer le dossier", .de = "Ordner entfernen"});
}

std::string pause(std::string_view language) {
    return pick(language, {.en = "Pause", .fr = "Suspendre", .de = "Pausieren"});
}

std::string resume(std::string_view language) {
    return pick(language, {.en = "Resume", .fr = "Reprendre", .de = "Fortsetzen"});
}

std::string separateTemplate(std::string_view language) {
    return pick(language, {.en = "A separate template for this folder",
                           .fr = "Un modèle distinct pour ce dossier",
                           .de = "Eine eigene Vorlage für diesen Ordner"});
}

std::string separateTemplateHelp(std::string_view language) {
    return pick(language,
                {.en = "Leave empty to use the templates in Settings. A separate template applies to every "
                       "file in this folder, whatever sort it is.",
                 .fr = "Laisser vide pour utiliser les modèles des réglages. Un modèle propre s’applique à "
                       "tous les fichiers de ce dossier, quel que soit leur type.",
                 .de = "Leer lassen, um die Vorlagen aus den Einstellungen zu verwenden. Eine eigene Vorlage "
                       "gilt für alle Dateien in diesem Ordner, unabhängig von ihrer Art."});
}

std::string asInSettings(std::string_view language) {
    return pick(
        language,
        {.en = "As set in Settings", .fr = "Comme dans les réglages", .de = "Wie in den Einstellungen"});
}

std::string applyTemplateToRenamed(std::string_view language) {
    return pick(language,
                {.en = "Should the new template apply to the files that have already been renamed?",
                 .fr = "Le nouveau modèle doit-il s’appliquer aussi aux fichiers déjà renommés ?",
                 .de = "Soll die neue Vorlage auch für die Dateien gelten, die bereits umbenannt wurden?"});
}

std::string renameExistingToo(std::string_view language) {
    return pick(language, {.en = "Rename existing files too",
                           .fr = "Renommer aussi les fichiers existants",
                           .de = "Auch vorhandene Dateien umbenennen"});
}

std::string onlyNewFiles(std::string_view language) {
    return pick(language,
                {.en = "Only new files", .fr = "Seulement les nouveaux fichiers", .de = "Nur neue Dateien"});
}

std::string checkTemplatesFirst(std::string_view language) {
    return pick(language,
                {.en = "Check the templates before Orrinel starts. Everything stays changeable afterwards, "
                       "but the files already in the folder will have been renamed by then.",
                 .fr = "Vérifiez les modèles avant que Orrinel ne commence. Tout reste modifiable ensuite, "
                       "mais les fichiers existants auront déjà été renommés.",
                 .de = "Prüfen Sie die Vorlagen, bevor Orrinel beginnt. Später lässt sich alles ändern, aber "
                       "die vorhandenen Dateien sind dann schon umbenannt."});
}

std::string doNotRenameExisting(std::string_view language) {
    return pick(language, {.en = "Do not rename existing files",
                           .fr = "Ne pas renommer les fichiers existants",
                           .de = "Vorhandene Dateien nicht umbenennen"});
}

std::string addFolderButton(std::string_view language) {
    return pick(language, {.en = "Add folder", .fr = "Ajouter", .de = "Hinzufügen"});
}

std::string lostAccessExplanation(std::string_view language) {
    return pick(language,
                {.en = "This happens when the folder is moved or renamed. Pick it again to carry on.",
                 .fr = "Cela arrive lorsque le dossier a été déplacé ou renommé. Sélectionnez-le à nouveau "
                       "pour continuer.",
                 .de = "Das passiert, wenn der Ordner verschoben oder umbenannt wurde. Wählen Sie ihn erneut "
                       "aus, um fortzufahren."});
}

std::string pickAgain(std::string_view language) {
    return pick(language,
                {.en = "Pick it again…", .fr = "Sélectionner à nouveau…", .de = "Erneut auswählen…"});
}

// History tab and renaming by hand.

std::string historyTab(std::string_view language) {
    return pick(language, {.en = "History", .fr = "Historique", .de = "Verlauf"});
}

std::string nothingRenamedYet(std::string_view language) {
    return pick(
        language,
        {.en = "Nothing renamed yet.", .fr = "Rien n’a encore été renommé.", .de = "Noch nichts umbenannt."});
}

std::string historyOffExplanation(std::string_view language) {
    return pick(
        language,
        {.en = "History is switched off, so nothing can be undone. You can switch it back on in Settings.",
         .fr = "L’historique est désactivé : rien ne peut être annulé. Vous pouvez le réactiver dans les "
               "réglages.",
         .de = "Der Verlauf ist ausgeschaltet, daher lässt sich nichts widerrufen. Sie können ihn in den "
               "Einstellungen wieder einschalten."});
}

std::string undo(std::string_view language) {
    return pick(language, {.en = "Undo", .fr = "Annuler", .de = "Widerrufen"});
}

std::string undone(std::string_view language) {
    return pick(language, {.en = "Undone", .fr = "Annulé", .de = "Widerrufen"});
}

std::string redo(std::string_view language) {
    return pick(language, {.en = "Redo", .fr = "Rétablir", .de = "Wiederherstellen"});
}

std::string willNotRenameAgain(std::string_view language) {
    return pick(language, {.en = "Orrinel will not rename this file again.",
                           .fr = "Orrinel ne renommera plus ce fichier.",
                           .de = "Orrinel benennt diese Datei nicht erneut um."});
}

std::string editName(std::string_view language) {
    return pick(language, {.en = "Edit name", .fr = "Modifier le nom", .de = "Namen ändern"});
}

std::string notAFilename(std::string_view language) {
    return pick(language, {.en = "That cannot be made into a filename.",
                           .fr = "Cette saisie ne peut pas devenir un nom de fichier.",
                           .de = "Aus dieser Eingabe lässt sich kein Dateiname machen."});
}

std::string nameIsYours(std::string_view language) {
    return pick(language, {.en = "That name is yours — Orrinel will not change it again.",
                           .fr = "Ce nom est le vôtre — Orrinel ne le modifiera plus.",
                           .de = "Dieser Name stammt von Ihnen — Orrinel ändert ihn nicht mehr."});
}

std::string showInFinder(std::string_view language) {
    return pick(language,
                {.en = "Show in folder", .fr = "Afficher dans le dossier", .de = "Im Ordner zeigen"});
}

std::string preview(std::string_view language) {
    return pick(language, {.en = "Preview", .fr = "Aperçu", .de = "Vorschau"});
}

std::string previewUnavailable(std::string_view language) {
    return pick(language, {.en = "No preview of this file can be shown.",
                           .fr = "Impossible d’afficher un aperçu de ce fichier.",
                           .de = "Für diese Datei kann keine Vorschau angezeigt werden."});
}

std::string folderCouldNotBeOpened(std::string_view language) {
    return pick(language, {.en = "The folder could not be opened.",
                           .fr = "Impossible d’ouvrir le dossier.",
                           .de = "Der Ordner konnte nicht geöffnet werden."});
}

std::string fileCouldNotBeOpened(std::string_view language) {
    return pick(language, {.en = "The file could not be opened.",
                           .fr = "Impossible d’ouvrir le fichier.",
                           .de = "Die Datei konnte nicht geöffnet werden."});
}

std::string linkCouldNotBeOpened(std::string_view language) {
    return pick(language, {.en = "The link could not be opened.",
                           .fr = "Impossible d’ouvrir le lien.",
                           .de = "Der Link konnte nicht geöffnet werden."});
}

std::string clearHistory(std::string_view language) {
    return pick(language, {.en = "Clear history", .fr = "Effacer l’historique", .de = "Verlauf löschen"});
}

std::string clearHistoryWarning(std::string_view language) {
    return pick(
        language,
        {.en =
             "None of these renames can be undone afterwards. The files themselves stay exactly as they are.",
         .fr =
             "Aucun de ces renommages ne pourra plus être annulé. Les fichiers eux-mêmes restent tels quels.",
         .de = "Damit lässt sich keine dieser Umbenennungen mehr widerrufen. Die Dateien selbst bleiben, wie "
               "sie sind."});
}

std::string skipLowConfidence(std::string_view language) {
    return pick(language, {.en = "No name Orrinel was sure enough about.",
                           .fr = "Aucun nom dont Orrinel était assez sûr.",
                           .de = "Kein Name, bei dem sich Orrinel sicher genug war."});
}

std::string skipUnsupported(std::string_view language) {
    return pick(language, {.en = "Orrinel does not read this kind of file.",
                           .fr = "Orrinel ne lit pas ce type de fichier.",
                           .de = "Orrinel liest diese Art von Datei nicht."});
}

std::string skipStillWriting(std::string_view language) {
    return pick(language, {.en = "The file was still being written.",
                           .fr = "Le fichier était encore en cours d’écriture.",
                           .de = "Die Datei wurde noch geschrieben."});
}

std::string skipUnreadable(std::string_view language) {
    return pick(language, {.en = "The file could not be read.",
                           .fr = "Le fichier n’a pas pu être lu.",
                           .de = "Die Datei konnte nicht gelesen werden."});
}

// Undo and redo refusals.

std::string undoFileMissing(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::fileMissing).undoMessage(language));
}

std::string undoRenamedSince(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::renamedSinceBySomeoneElse).undoMessage(language));
}

std::string undoSuperseded(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::supersededByLaterRename).undoMessage(language));
}

std::string undoOriginalNameTaken(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::originalNameTaken).undoMessage(language));
}

std::string undoFolderAccessLost(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::folderAccessLost).undoMessage(language));
}

std::string undoAgedOut(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::agedOut).undoMessage(language));
}

std::string historyNotSaved(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::historyNotSaved).undoMessage(language));
}

std::string undoAlreadyUndone(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::alreadyUndone).undoMessage(language));
}

std::string redoRenamedSince(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::renamedSinceBySomeoneElse).redoMessage(language));
}

std::string redoSuperseded(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::supersededByLaterRename).redoMessage(language));
}

std::string redoNameTaken(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::originalNameTaken).redoMessage(language));
}

std::string redoAlreadyRedone(std::string_view language) {
    return std::string(UndoFailure(UndoFailure::notUndone).redoMessage(language));
}

// Name templates and the template editor.

std::string nameTemplate(std::string_view language) {
    return pick(language, {.en = "Name template", .fr = "Modèle de nom", .de = "Namensvorlage"});
}

std::string templateChoiceExplanation(std::string_view language) {
    return pick(
        language,
        {.en = "Orrinel works out which sort of file it is looking at and uses the matching template.",
         .fr = "Orrinel reconnaît le type de fichier et applique le modèle correspondant.",
         .de = "Orrinel erkennt, um welche Art Datei es sich handelt, und verwendet die passende Vorlage."});
}

std::string documents(std::string_view language) {
    return pick(language, {.en = "Documents", .fr = "Documents", .de = "Dokumente"});
}

std::string invoices(std::string_view language) {
    return pick(language, {.en = "Invoices", .fr = "Factures", .de = "Rechnungen"});
}

std::string photos(std::string_view language) {
    return pick(language, {.en = "Photos", .fr = "Photos", .de = "Fotos"});
}

std::string availableFields(std::string_view language) {
    return pick(language,
                {.en = "Available fields. When a value is missing, the field drops out of the name cleanly.",
                 .fr = "Champs disponibles. Quand une valeur manque, le champ disparaît proprement du nom.",
                 .de = "Verfügbare Felder. Fehlt ein Wert, fällt das Feld sauber aus dem Namen heraus."});
}

std::string addField(std::string_view language) {
    return pick(language, {.en = "Add field", .fr = "Ajouter un champ", .de = "Feld hinzufügen"});
}

std::string removeField(std::string_view language) {
    return pick(language, {.en = "Remove field", .fr = "Retirer le champ", .de = "Feld entfernen"});
}

std::string moveLeft(std::string_view language) {
    return pick(language, {.en = "Move left", .fr = "Vers la gauche", .de = "Nach links"});
}

std::string moveRight(std::string_view language) {
    return pick(language, {.en = "Move right", .fr = "Vers la droite", .de = "Nach rechts"});
}

std::string noFieldsYet(std::string_view language) {
    return pick(language, {.en = "No fields yet. With none, nothing is renamed.",
                           .fr = "Aucun champ pour l’instant. Sans champ, rien n’est renommé.",
                           .de = "Noch kein Feld. Ohne Feld wird nichts umbenannt."});
}

std::string produces(std::string_view language) {
    return pick(language, {.en = "Produces", .fr = "Donne", .de = "Ergibt"});
}

std::string templateUnreadable(std::string_view language) {
    return pick(language,
                {.en = "That template cannot be read. The previous one stays in use until it is.",
                 .fr = "Ce modèle est illisible. Le précédent reste utilisé jusqu’à ce qu’il soit lisible.",
                 .de =
                     "Diese Vorlage lässt sich nicht lesen. Die vorherige bleibt in Gebrauch, bis sie lesbar "
                     "ist."});
}

std::string extraInstruction(std::string_view language) {
    return pick(
        language,
        {.en = "Extra instruction", .fr = "Instruction supplémentaire", .de = "Zusätzliche Anweisung"});
}

std::string extraInstructionHint(std::string_view language) {
    return pick(
        language,
        {.en = "In your own words: “Spell out company names, leave out amounts.”",
         .fr = "En vos propres mots : « Écrire les noms d’entreprise en entier, omettre les montants. »",
         .de = "In eigenen Worten, etwa: „Firmennamen ausschreiben, Beträge weglassen.“"});
}

std::string dateFormat(std::string_view language) {
    return pick(language, {.en = "Date format", .fr = "Format de date", .de = "Datumsformat"});
}

std::string dateFormatSorts(std::string_view language) {
    return pick(language, {.en = "With this format, a folder sorted by name is also sorted by date.",
                           .fr = "Avec ce format, un dossier trié par nom est aussi trié par date.",
                           .de = "Mit diesem Format sortiert ein Ordner nach Namen auch nach Datum."});
}

std::string dateFormatDoesNotSort(std::string_view language) {
    return pick(language, {.en = "With this format, sorting a folder by name does not sort it by date.",
                           .fr = "Avec ce format, un dossier trié par nom ne l’est pas par date.",
                           .de = "Mit diesem Format sortiert ein Ordner nach Namen nicht nach Datum."});
}

std::string applyDateFormatToRenamed(std::string_view language) {
    return pick(
        language,
        {.en = "Should the new date format apply to the files that have already been renamed?",
         .fr = "Le nouveau format de date doit-il s’appliquer aussi aux fichiers déjà renommés ?",
         .de = "Soll das neue Datumsformat auch für die Dateien gelten, die bereits umbenannt wurden?"});
}

// Help lines of the template fields.

std::string fieldHelpDate(std::string_view language) {
    return std::string(NameToken(NameToken::date).help(language));
}

std::string fieldHelpTitle(std::string_view language) {
    return std::string(NameToken(NameToken::title).help(language));
}

std::string fieldHelpSender(std::string_view language) {
    return std::string(NameToken(NameToken::sender).help(language));
}

std::string fieldHelpSubject(std::string_view language) {
    return std::string(NameToken(NameToken::subject).help(language));
}

std::string fieldHelpAmount(std::string_view language) {
    return std::string(NameToken(NameToken::amount).help(language));
}

std::string fieldHelpKind(std::string_view language) {
    return std::string(NameToken(NameToken::kind).help(language));
}

std::string fieldHelpOriginal(std::string_view language) {
    return std::string(NameToken(NameToken::original).help(language));
}

// Settings window.

std::string settingsTab(std::string_view language) {
    return pick(language, {.en = "Settings", .fr = "Réglages", .de = "Einstellungen"});
}

std::string whenToRename(std::string_view language) {
    return pick(language, {.en = "When to rename", .fr = "Quand renommer", .de = "Wann umbenannt wird"});
}

std::string floorCautious(std::string_view language) {
    return pick(language, {.en = "Only when the name is obvious",
                           .fr = "Seulement quand le nom est évident",
                           .de = "Nur wenn der Name eindeutig ist"});
}

std::string floorBalanced(std::string_view language) {
    return pick(language, {.en = "Balanced", .fr = "Équilibré", .de = "Ausgewogen"});
}

std::string floorEager(std::string_view language) {
    return pick(language, {.en = "Whenever it beats the current name",
                           .fr = "Dès que c’est mieux que le nom actuel",
                           .de = "Wann immer es besser ist als der jetzige Name"});
}

std::string renamesToRemember(std::string_view language) {
    return pick(language,
                {.en = "Renames to remember", .fr = "Renommages mémorisés", .de = "Umbenennungen merken"});
}

std::string historyNone(std::string_view language) {
    return pick(language, {.en = "None", .fr = "Aucun", .de = "Keine"});
}

std::string historyOffWarning(std::string_view language) {
    return pick(language, {.en = "With no history, no rename can be undone.",
                           .fr = "Sans historique, aucun renommage ne peut être annulé.",
                           .de = "Ohne Verlauf lässt sich keine Umbenennung widerrufen."});
}

std::string showMascotInMenuBar(std::string_view language) {
    return pick(language, {.en = "Show the tumbit in the system tray",
                           .fr = "Afficher le tumbit dans la zone de notification",
                           .de = "Tumbel im Infobereich zeigen"});
}

std::string menuBarIconOffHelp(std::string_view language) {
    return pick(language,
                {.en = "Orrinel keeps running when you switch this off. Start Orrinel again to "
                       "bring this window back.",
                 .fr = "Orrinel continue de fonctionner si vous désactivez ceci. Relancez Orrinel "
                       "pour retrouver cette fenêtre.",
                 .de = "Orrinel läuft weiter, wenn Sie dies ausschalten. Starten Sie Orrinel erneut, "
                       "um dieses Fenster zurückzuholen."});
}

std::string launchAtLogin(std::string_view language) {
    return pick(language, {.en = "Launch at login",
                           .fr = "Lancer à l’ouverture de session",
                           .de = "Bei der Anmeldung starten"});
}

std::string loginItemNotAllowed(std::string_view language) {
    return pick(language,
                {.en = "Your desktop is not launching Orrinel at login yet. Allow it in the "
                       "desktop’s settings for startup applications.",
                 .fr = "Votre bureau ne lance pas encore Orrinel à l’ouverture de session. "
                       "Autorisez-le dans ses réglages des applications au démarrage.",
                 .de = "Ihre Arbeitsumgebung startet Orrinel noch nicht bei der Anmeldung. Erlauben "
                       "Sie es in deren Einstellungen für Autostart-Programme."});
}

std::string loginItemStillOn(std::string_view language) {
    return pick(language,
                {.en = "Your desktop is still launching Orrinel at login. Remove it in the "
                       "desktop’s settings for startup applications.",
                 .fr = "Votre bureau lance encore Orrinel à l’ouverture de session. Retirez-le dans "
                       "ses réglages des applications au démarrage.",
                 .de = "Ihre Arbeitsumgebung startet Orrinel weiterhin bei der Anmeldung. Entfernen "
                       "Sie es in deren Einstellungen für Autostart-Programme."});
}

std::string renameOnBatteryPowerToo(std::string_view language) {
    return pick(language, {.en = "Rename on battery power too",
                           .fr = "Renommer aussi sur batterie",
                           .de = "Auch im Batteriebetrieb umbenennen"});
}

std::string languageLabel(std::string_view language) {
    return pick(language, {.en = "Language", .fr = "Langue", .de = "Sprache"});
}

std::string checkUpdatesAutomatically(std::string_view language) {
    return pick(language, {.en = "Check for updates automatically",
                           .fr = "Rechercher les mises à jour automatiquement",
                           .de = "Automatisch nach Updates suchen"});
}

std::string updatesExplanation(std::string_view language) {
    return pick(
        language,
        {.en = "Orrinel is sold directly rather than through your distribution, so without this check you "
               "would "
               "not hear about a fix. The check sends the app and system versions.",
         .fr = "Orrinel est vendu en direct, pas via votre distribution : sans cette recherche, vous "
               "n’apprendrez rien d’un correctif. La version de l’app et celle du système sont transmises.",
         .de = "Orrinel wird direkt verkauft, nicht über Ihre Distribution — ohne diese Suche erfahren Sie "
               "von einer Korrektur nichts. Dabei werden die Programm- und Systemversion übermittelt."});
}

std::string checkForUpdates(std::string_view language) {
    return pick(
        language,
        {.en = "Check for updates", .fr = "Rechercher les mises à jour", .de = "Nach Updates suchen"});
}

std::string sendUsageCounts(std::string_view language) {
    return pick(language, {.en = "Send anonymous usage counts",
                           .fr = "Envoyer des statistiques anonymes",
                           .de = "Anonyme Nutzungszahlen senden"});
}

std::string usageCountsExplanation(std::string_view language) {
    return pick(
        language,
        {.en = "Counts, not names: how many folders are watched and how many files were renamed. Filenames, "
               "paths and contents never leave this computer.",
         .fr = "Des nombres, pas des noms : combien de dossiers sont surveillés et combien de fichiers ont "
               "été renommés. Les noms de fichiers, les chemins et les contenus ne quittent jamais cet "
               "ordinateur.",
         .de = "Zahlen, keine Namen: wie viele Ordner überwacht werden und wie viele Dateien umbenannt "
               "wurden. Dateinamen, Pfade und Inhalte verlassen diesen Computer nie."});
}

std::string betterPhotoNames(std::string_view language) {
    return pick(language,
                {.en = "Better photo names", .fr = "Meilleurs noms de photos", .de = "Bessere Fotonamen"});
}

// One of the two French texts that keep a straight apostrophe.
std::string photoModelExplanation(std::string_view language) {
    return pick(
        language,
        {.en = "Describes photos with a small model on this computer — a one-time download of about 500 MB. "
               "The pictures themselves never leave this computer; switching off keeps the download.",
         .fr = "Décrit les photos avec un petit modèle sur cet ordinateur — un téléchargement unique "
               "d'environ 500 Mo. Les images ne quittent jamais cet ordinateur ; désactiver conserve le "
               "téléchargement.",
         .de = "Beschreibt Fotos mit einem kleinen Modell auf diesem Computer — ein einmaliger Download von "
               "rund 500 MB. Die Bilder selbst verlassen diesen Computer nie; beim Ausschalten bleibt der "
               "Download erhalten."});
}

std::string downloadingModel(std::string_view language) {
    return pick(
        language,
        {.en = "Downloading the model", .fr = "Téléchargement du modèle", .de = "Modell wird geladen"});
}

std::string tryAgain(std::string_view language) {
    return pick(language, {.en = "Try again", .fr = "Réessayer", .de = "Erneut versuchen"});
}

std::string removeDownload(std::string_view language) {
    return pick(language,
                {.en = "Remove download", .fr = "Supprimer le téléchargement", .de = "Download entfernen"});
}

std::string privacy(std::string_view language) {
    return pick(language, {.en = "Privacy", .fr = "Confidentialité", .de = "Datenschutz"});
}

std::string terms(std::string_view language) {
    return pick(language, {.en = "Terms", .fr = "Conditions", .de = "Nutzungsbedingungen"});
}

std::string cancel(std::string_view language) {
    return pick(language, {.en = "Cancel", .fr = "Annuler", .de = "Abbrechen"});
}

std::string done(std::string_view language) {
    return pick(language, {.en = "Done", .fr = "Terminé", .de = "Fertig"});
}

// A failed model download.

std::string downloadOffline(std::string_view language) {
    return std::string(VLMDownloadFailure(VLMDownloadFailure::offline).message(language));
}

std::string downloadDamaged(std::string_view language) {
    return std::string(VLMDownloadFailure(VLMDownloadFailure::checksumMismatch).message(language));
}

std::string downloadDiskFull(std::string_view language) {
    return std::string(VLMDownloadFailure(VLMDownloadFailure::diskFull).message(language));
}

std::string downloadFailed(std::string_view language) {
    return std::string(VLMDownloadFailure(VLMDownloadFailure::other).message(language));
}

// First-run window and the actions of the menu-bar popover.

std::string welcome(std::string_view language) {
    return pick(language,
                {.en = "Welcome to Orrinel", .fr = "Bienvenue dans Orrinel", .de = "Willkommen bei Orrinel"});
}

std::string privacyPromise(std::string_view language) {
    return pick(language, {.en = "Orrinel reads only files in the folders you add, and reads them on this "
                                 "computer. Your files never leave your computer.",
                           .fr = "Orrinel ne lit que les fichiers des dossiers que vous ajoutez, et les lit "
                                 "sur cet ordinateur. Vos fichiers ne quittent jamais votre ordinateur.",
                           .de = "Orrinel liest nur Dateien in den Ordnern, die Sie hinzufügen, und liest "
                                 "sie auf diesem Computer. Ihre Dateien verlassen Ihren Computer nie."});
}

std::string getStarted(std::string_view language) {
    return pick(language, {.en = "Get started", .fr = "C’est parti", .de = "Los geht’s"});
}

std::string withoutPhotoModel(std::string_view language) {
    return pick(
        language,
        {.en = "Without the model, photos get much plainer and often less accurate names.",
         .fr =
             "Sans le modèle, les photos reçoivent des noms nettement plus simples et souvent moins précis.",
         .de = "Ohne das Modell erhalten Fotos deutlich einfachere, oft ungenauere Namen."});
}

std::string openApp(std::string_view language) {
    return pick(language, {.en = "Open Orrinel", .fr = "Ouvrir Orrinel", .de = "Orrinel öffnen"});
}

std::string openSettings(std::string_view language) {
    return pick(language, {.en = "Open Settings", .fr = "Ouvrir les réglages", .de = "Einstellungen öffnen"});
}

std::string pauseEverything(std::string_view language) {
    return pick(language, {.en = "Pause everything", .fr = "Tout suspendre", .de = "Alles pausieren"});
}

std::string resumeMenu(std::string_view language) {
    return resume(language);
}

std::string quit(std::string_view language) {
    return pick(language, {.en = "Quit", .fr = "Quitter", .de = "Beenden"});
}

std::string needsDesktopSession(std::string_view language) {
    return pick(
        language,
        {.en = "Orrinel needs a desktop session: no display was found. Start it from a graphical login.",
         .fr = "Orrinel a besoin d’une session de bureau : aucun écran n’a été trouvé. Lancez-le depuis "
               "une session graphique.",
         .de = "Orrinel braucht eine Desktop-Sitzung: Es wurde kein Bildschirm gefunden. Starten Sie es "
               "aus einer grafischen Anmeldung."});
}

} // namespace orrinel::Strings
