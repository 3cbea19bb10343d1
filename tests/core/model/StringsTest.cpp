#include "core/model/Strings.h"

#include "core/foundation/Text.h"
#include "core/model/ModelAvailability.h"
#include "core/model/UndoFailure.h"
#include "core/model/VLMDownloadFailure.h"
#include "core/naming/NameToken.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace orrinel {
namespace {

struct Text {
    std::string name;
    std::function<std::string(std::string_view)> make;
};

#define PLAIN(fn)                                                                                            \
    Text {                                                                                                   \
#fn, [](std::string_view l) { return Strings::fn(l); }                                               \
    }
#define WITH(fn, ...)                                                                                        \
    Text {                                                                                                   \
#fn, [](std::string_view l) { return Strings::fn(__VA_ARGS__, l); }                                  \
    }

// A text and the wording it must have in English, French and German. These wordings are fixed for the
// windows, the banners and the state dump alike, so a text that reads differently in any language is a fault.
struct Wording {
    Text text;
    std::string en;
    std::string fr;
    std::string de;
};

// Every text with a fixed wording in all three languages; counted texts once per form they can take.
const std::vector<Wording>& wordings() {
    static const std::vector<Wording> table{
        {WITH(addFolderNamed, "Downloads"), "Add Downloads", "Ajouter « Downloads »",
         "„Downloads“ hinzufügen"},
        {WITH(folderInsideWatched, "Home"),
         "That folder is inside Home, which Orrinel already watches — subfolders are included, so there is "
         "nothing more to do.",
         "Ce dossier se trouve dans « Home », déjà surveillé par Orrinel — les sous-dossiers sont inclus, il "
         "n’y a donc rien à faire.",
         "Dieser Ordner liegt in „Home“, das Orrinel bereits überwacht — Unterordner sind eingeschlossen, es "
         "ist also nichts weiter zu tun."},
        {WITH(folderInsideWatchedShort, "Home"), "That folder is inside Home, which Orrinel already watches.",
         "Ce dossier se trouve dans « Home », déjà surveillé par Orrinel.",
         "Dieser Ordner liegt in „Home“, das Orrinel bereits überwacht."},
        {WITH(alreadyWatched, "Downloads"), "Downloads is already being watched.",
         "« Downloads » est déjà surveillé.", "„Downloads“ wird bereits überwacht."},
        {WITH(folderLimitReached, 20), "Orrinel watches up to 20 folders. Remove one before adding another.",
         "Orrinel surveille jusqu’à 20 dossiers. Retirez-en un avant d’en ajouter un autre.",
         "Orrinel überwacht bis zu 20 Ordner. Entfernen Sie einen, bevor Sie einen weiteren hinzufügen."},
        {WITH(lostAccessTo, "Scans"), "Orrinel has lost access to Scans.",
         "Orrinel n’a plus accès à « Scans ».", "Orrinel hat den Zugriff auf „Scans“ verloren."},
        {WITH(renamedWithDifferentName, "Invoice 2.pdf"),
         "That name was taken, so the file is now called “Invoice 2.pdf”.",
         "Le nom était pris : le fichier s’appelle désormais « Invoice 2.pdf ».",
         "Der Name war belegt, daher heisst die Datei jetzt „Invoice 2.pdf“."},
        {WITH(renamedShortened, "Invoice.pdf"),
         "That name was too long, so the file is now called “Invoice.pdf”.",
         "Le nom était trop long : le fichier s’appelle désormais « Invoice.pdf ».",
         "Der Name war zu lang, daher heisst die Datei jetzt „Invoice.pdf“."},
        {WITH(renamedShortenedAndTaken, "Invoice 2.pdf"),
         "That name was too long and the shortened name was taken, so the file is now called “Invoice "
         "2.pdf”.",
         "Le nom était trop long et le nom raccourci était pris : le fichier s’appelle désormais « Invoice "
         "2.pdf "
         "».",
         "Der Name war zu lang und der gekürzte Name war belegt, daher heisst die Datei jetzt „Invoice "
         "2.pdf“."},
        {WITH(renamedCorrected, "Q3-Q4.pdf"),
         "That name could not be used as typed, so the file is now called “Q3-Q4.pdf”.",
         "Ce nom ne pouvait pas servir tel quel : le fichier s’appelle désormais « Q3-Q4.pdf ».",
         "Der Name war so nicht möglich, daher heisst die Datei jetzt „Q3-Q4.pdf“."},
        {WITH(renamedCorrectedAndTaken, "Q3-Q4 2.pdf"),
         "That name could not be used as typed and the corrected name was taken, so the file is now called "
         "“Q3-Q4 2.pdf”.",
         "Ce nom ne pouvait pas servir tel quel et le nom corrigé était pris : le fichier s’appelle "
         "désormais « "
         "Q3-Q4 2.pdf ».",
         "Der Name war so nicht möglich und der korrigierte Name war belegt, daher heisst die Datei jetzt "
         "„Q3-Q4 "
         "2.pdf“."},
        {WITH(redoneWithDifferentName, "Invoice 2.pdf"),
         "The name was taken, so the file is now called “Invoice 2.pdf”.",
         "Le nom voulu était pris : le fichier s’appelle désormais « Invoice 2.pdf ».",
         "Der gewünschte Name war belegt, daher heisst die Datei jetzt „Invoice 2.pdf“."},
        {WITH(undoneWithDifferentName, "Invoice 2.pdf"),
         "The original name was taken, so the file is now called “Invoice 2.pdf”.",
         "Le nom d’origine était pris : le fichier s’appelle désormais « Invoice 2.pdf ».",
         "Der ursprüngliche Name war belegt, daher heisst die Datei jetzt „Invoice 2.pdf“."},
        {WITH(filesWaitingShort, 1), "1 file waiting", "1 fichier en attente", "1 Datei wartet"},
        {WITH(filesWaitingShort, 12), "12 files waiting", "12 fichiers en attente", "12 Dateien warten"},
        {WITH(filesWaiting, 1), "1 file is waiting.", "1 fichier en attente.", "1 Datei wartet."},
        {WITH(filesWaiting, 0), "0 files are waiting.", "0 fichiers en attente.", "0 Dateien warten."},
        {WITH(filesWaiting, 1200), "1200 files are waiting.", "1200 fichiers en attente.",
         "1200 Dateien warten."},
        {WITH(filesWaitingNotice, 1), "1 file is waiting.", "1 fichier en attente.", "1 Datei wartet."},
        {WITH(filesWaitingNotice, 3), "3 files are waiting.", "3 fichiers en attente.", "3 Dateien warten."},
        {WITH(menuStatus, 1, 1), "Watching 1 folder · 1 renamed", "1 dossier surveillé · 1 renommés",
         "1 Ordner überwacht · 1 umbenannt"},
        {WITH(menuStatus, 3, 0), "Watching 3 folders · 0 renamed", "3 dossiers surveillés · 0 renommés",
         "3 Ordner überwacht · 0 umbenannt"},
        {PLAIN(readingFiles), "Orrinel is reading files.", "Orrinel lit des fichiers.",
         "Orrinel liest gerade Dateien."},
        {PLAIN(pausedNotice), "Paused — new files are not being renamed.",
         "Suspendu — les nouveaux fichiers ne sont pas renommés.",
         "Pausiert — neue Dateien werden nicht umbenannt."},
        {PLAIN(pausedOnBattery), "Renaming is paused while this computer is on battery.",
         "Le renommage est en pause tant que cet ordinateur fonctionne sur batterie.",
         "Das Umbenennen pausiert, solange dieser Computer im Batteriebetrieb läuft."},
        {PLAIN(batteryHint), "Switch on “Rename on battery power too” — or plug this computer in.",
         "Activez « Renommer aussi sur batterie » — ou branchez l’ordinateur sur secteur.",
         "Schalten Sie „Auch im Batteriebetrieb umbenennen“ ein — oder schließen Sie den Computer ans "
         "Stromnetz "
         "an."},
        {PLAIN(pausedHot), "Renaming is paused until this computer cools down.",
         "Le renommage est en pause le temps que cet ordinateur refroidisse.",
         "Das Umbenennen pausiert, bis dieser Computer abgekühlt ist."},
        {PLAIN(pausedHistoryUnsaved), "Renaming is paused: Orrinel cannot save its history.",
         "Le renommage est en pause : Orrinel ne peut pas enregistrer son historique.",
         "Das Umbenennen pausiert: Orrinel kann seinen Verlauf nicht sichern."},
        {PLAIN(historyUnsavedHint),
         "Free some disk space, or let Orrinel write to its data folder. It will carry on by itself.",
         "Libérez de l’espace disque ou autorisez Orrinel à écrire dans son dossier de données. "
         "Cela reprendra tout seul.",
         "Geben Sie Speicherplatz frei oder erlauben Sie Orrinel, in seinen Datenordner zu schreiben. "
         "Es geht von selbst weiter."},
        {PLAIN(carriesOnByItself), "It will carry on by itself. Nothing is lost in the meantime.",
         "Cela reprendra tout seul. Rien n’est perdu.",
         "Es geht von selbst weiter. Nichts geht dabei verloren."},
        {PLAIN(renameOnBatteryToo), "Rename on battery too", "Renommer aussi sur batterie",
         "Auch im Batteriebetrieb umbenennen"},
        {PLAIN(paused), "Paused", "Suspendu", "Pausiert"},
        {PLAIN(intelligenceOn), "A local language model is ready. Orrinel reads files on this computer.",
         "Un modèle de langage local est prêt. Orrinel lit les fichiers sur cet ordinateur.",
         "Ein lokales Sprachmodell ist bereit. Orrinel liest Dateien auf diesem Computer."},
        {PLAIN(intelligenceOff), "No local model server found.", "Aucun serveur de modèles local trouvé.",
         "Kein lokaler Modellserver gefunden."},
        {PLAIN(intelligenceNotEligible), "This computer cannot run a local language model.",
         "Cet ordinateur ne peut pas faire tourner de modèle de langage local.",
         "Dieser Computer kann kein lokales Sprachmodell ausführen."},
        {PLAIN(intelligenceNotReady), "The local language model is still getting ready.",
         "Le modèle de langage local se prépare encore.", "Das lokale Sprachmodell wird noch vorbereitet."},
        {PLAIN(intelligenceOffExplanation),
         "Orrinel looks for a local model server on 127.0.0.1, ports 8080, 11434 and 1234 (llama-server, "
         "Ollama, LM Studio). Without one, names come only from what a file carries itself, such as a PDF’s "
         "title or a photo’s date, and only where that is clear enough for “When to rename”.",
         "Orrinel cherche un serveur de modèles local sur 127.0.0.1, ports 8080, 11434 et 1234 "
         "(llama-server, "
         "Ollama, LM Studio). Sans lui, les noms viennent seulement de ce que le fichier porte lui-même, "
         "comme le titre d’un PDF ou la date d’une photo, et seulement quand c’est assez clair pour « Quand "
         "renommer ».",
         "Orrinel sucht einen lokalen Modellserver auf 127.0.0.1, Ports 8080, 11434 und 1234 (llama-server, "
         "Ollama, LM Studio). Ohne ihn entstehen Namen nur aus dem, was eine Datei selbst mitbringt, etwa "
         "dem "
         "Titel eines PDFs oder dem Datum eines Fotos, und nur, wo das für „Wann umbenannt wird“ eindeutig "
         "genug ist."},
        {PLAIN(intelligenceNotEligibleExplanation),
         "Orrinel names files from their date and file information. Names drawn from the content need a "
         "local model server on 127.0.0.1.",
         "Orrinel nomme d’après la date et les informations du fichier. Les noms tirés du contenu exigent un "
         "serveur de modèles local sur 127.0.0.1.",
         "Orrinel benennt nach Datum und Dateiinformationen. Namen aus dem Dateiinhalt benötigen einen "
         "lokalen Modellserver auf 127.0.0.1."},
        {PLAIN(intelligenceNotReadyExplanation),
         "That usually takes a while after it is switched on. Orrinel names files from their date and file "
         "information meanwhile, and will switch over on its own.",
         "Cela prend généralement un moment après l’activation. Entre-temps, Orrinel nomme d’après la date "
         "et les informations du fichier, et basculera de lui-même.",
         "Das dauert nach dem Einschalten meist eine Weile. Orrinel benennt inzwischen nach Datum und "
         "Dateiinformationen und wechselt von selbst, sobald es so weit ist."},
        {PLAIN(foldersTab), "Folders", "Dossiers", "Ordner"},
        {PLAIN(noFoldersYet), "No folders yet.", "Aucun dossier pour l’instant.",
         "Noch kein Ordner ausgewählt."},
        {PLAIN(noFoldersExplanation),
         "Pick a folder — Downloads, say — and Orrinel will name new files after what is inside them.",
         "Choisissez un dossier — « Téléchargements », par exemple — et Orrinel renommera les nouveaux "
         "fichiers d’après leur contenu.",
         "Wählen Sie einen Ordner — etwa „Downloads“ — und Orrinel benennt neue Dateien nach ihrem Inhalt."},
        {PLAIN(addFolderEllipsis), "Add folder…", "Ajouter un dossier…", "Ordner hinzufügen…"},
        {PLAIN(subfoldersIncluded), "Subfolders are included.", "Les sous-dossiers sont inclus.",
         "Unterordner sind eingeschlossen."},
        {PLAIN(options), "Options", "Réglages", "Einstellungen"},
        {PLAIN(removeFolder), "Remove folder", "Retirer le dossier", "Ordner entfernen"},
        {PLAIN(pause), "Pause", "Suspendre", "Pausieren"},
        {PLAIN(resume), "Resume", "Reprendre", "Fortsetzen"},
        {PLAIN(separateTemplateHelp),
         "Leave empty to use the templates in Settings. A separate template applies to every file in this "
         "folder, whatever sort it is.",
         "Laisser vide pour utiliser les modèles des réglages. Un modèle propre s’applique à tous les "
         "fichiers de ce dossier, quel que soit leur type.",
         "Leer lassen, um die Vorlagen aus den Einstellungen zu verwenden. Eine eigene Vorlage gilt für alle "
         "Dateien in diesem Ordner, unabhängig von ihrer Art."},
        {PLAIN(asInSettings), "As set in Settings", "Comme dans les réglages", "Wie in den Einstellungen"},
        {PLAIN(applyTemplateToRenamed),
         "Should the new template apply to the files that have already been renamed?",
         "Le nouveau modèle doit-il s’appliquer aussi aux fichiers déjà renommés ?",
         "Soll die neue Vorlage auch für die Dateien gelten, die bereits umbenannt wurden?"},
        {PLAIN(renameExistingToo), "Rename existing files too", "Renommer aussi les fichiers existants",
         "Auch vorhandene Dateien umbenennen"},
        {PLAIN(onlyNewFiles), "Only new files", "Seulement les nouveaux fichiers", "Nur neue Dateien"},
        {PLAIN(checkTemplatesFirst),
         "Check the templates before Orrinel starts. Everything stays changeable afterwards, but the files "
         "already in the folder will have been renamed by then.",
         "Vérifiez les modèles avant que Orrinel ne commence. Tout reste modifiable ensuite, mais les "
         "fichiers existants auront déjà été renommés.",
         "Prüfen Sie die Vorlagen, bevor Orrinel beginnt. Später lässt sich alles ändern, aber die "
         "vorhandenen Dateien sind dann schon umbenannt."},
        {PLAIN(doNotRenameExisting), "Do not rename existing files", "Ne pas renommer les fichiers existants",
         "Vorhandene Dateien nicht umbenennen"},
        {PLAIN(addFolderButton), "Add folder", "Ajouter", "Hinzufügen"},
        {PLAIN(lostAccessExplanation),
         "This happens when the folder is moved or renamed. Pick it again to carry on.",
         "Cela arrive lorsque le dossier a été déplacé ou renommé. Sélectionnez-le à nouveau pour continuer.",
         "Das passiert, wenn der Ordner verschoben oder umbenannt wurde. Wählen Sie ihn erneut aus, um "
         "fortzufahren."},
        {PLAIN(pickAgain), "Pick it again…", "Sélectionner à nouveau…", "Erneut auswählen…"},
        {PLAIN(historyTab), "History", "Historique", "Verlauf"},
        {PLAIN(nothingRenamedYet), "Nothing renamed yet.", "Rien n’a encore été renommé.",
         "Noch nichts umbenannt."},
        {PLAIN(historyOffExplanation),
         "History is switched off, so nothing can be undone. You can switch it back on in Settings.",
         "L’historique est désactivé : rien ne peut être annulé. Vous pouvez le réactiver dans les réglages.",
         "Der Verlauf ist ausgeschaltet, daher lässt sich nichts widerrufen. Sie können ihn in den "
         "Einstellungen wieder einschalten."},
        {PLAIN(undo), "Undo", "Annuler", "Widerrufen"},
        {PLAIN(undone), "Undone", "Annulé", "Widerrufen"},
        {PLAIN(redo), "Redo", "Rétablir", "Wiederherstellen"},
        {PLAIN(willNotRenameAgain), "Orrinel will not rename this file again.",
         "Orrinel ne renommera plus ce fichier.", "Orrinel benennt diese Datei nicht erneut um."},
        {PLAIN(editName), "Edit name", "Modifier le nom", "Namen ändern"},
        {PLAIN(notAFilename), "That cannot be made into a filename.",
         "Cette saisie ne peut pas devenir un nom de fichier.",
         "Aus dieser Eingabe lässt sich kein Dateiname machen."},
        {PLAIN(nameIsYours), "That name is yours — Orrinel will not change it again.",
         "Ce nom est le vôtre — Orrinel ne le modifiera plus.",
         "Dieser Name stammt von Ihnen — Orrinel ändert ihn nicht mehr."},
        {PLAIN(showInFinder), "Show in folder", "Afficher dans le dossier", "Im Ordner zeigen"},
        {PLAIN(folderCouldNotBeOpened), "The folder could not be opened.", "Impossible d’ouvrir le dossier.",
         "Der Ordner konnte nicht geöffnet werden."},
        {PLAIN(fileCouldNotBeOpened), "The file could not be opened.", "Impossible d’ouvrir le fichier.",
         "Die Datei konnte nicht geöffnet werden."},
        {PLAIN(linkCouldNotBeOpened), "The link could not be opened.", "Impossible d’ouvrir le lien.",
         "Der Link konnte nicht geöffnet werden."},
        {PLAIN(preview), "Preview", "Aperçu", "Vorschau"},
        {PLAIN(previewUnavailable), "No preview of this file can be shown.",
         "Impossible d’afficher un aperçu de ce fichier.",
         "Für diese Datei kann keine Vorschau angezeigt werden."},
        {PLAIN(clearHistory), "Clear history", "Effacer l’historique", "Verlauf löschen"},
        {PLAIN(clearHistoryWarning),
         "None of these renames can be undone afterwards. The files themselves stay exactly as they are.",
         "Aucun de ces renommages ne pourra plus être annulé. Les fichiers eux-mêmes restent tels quels.",
         "Damit lässt sich keine dieser Umbenennungen mehr widerrufen. Die Dateien selbst bleiben, wie sie "
         "sind."},
        {PLAIN(undoFileMissing), "That file is no longer where Orrinel last saw it.",
         "Ce fichier n’est plus là où Orrinel l’a vu pour la dernière fois.",
         "Diese Datei ist nicht mehr da, wo Orrinel sie zuletzt gesehen hat."},
        {PLAIN(undoRenamedSince), "That file has been renamed again since. Undo the later rename first.",
         "Ce fichier a été renommé depuis. Annulez d’abord le renommage le plus récent.",
         "Diese Datei wurde seitdem erneut umbenannt. Widerrufen Sie zuerst die spätere Umbenennung."},
        {PLAIN(undoSuperseded), "Orrinel renamed this file again afterwards. Undo the newer entry first.",
         "Orrinel a renommé ce fichier une nouvelle fois ensuite. Annulez d’abord l’entrée la plus récente.",
         "Orrinel hat diese Datei danach nochmals umbenannt. Widerrufen Sie den neueren Eintrag zuerst."},
        {PLAIN(undoOriginalNameTaken), "The original name now belongs to a different file.",
         "Le nom d’origine appartient désormais à un autre fichier.",
         "Der ursprüngliche Name gehört inzwischen einer anderen Datei."},
        {PLAIN(undoFolderAccessLost),
         "Orrinel has lost access to this file’s folder. Pick it again in the Folders tab.",
         "Orrinel n’a plus accès au dossier de ce fichier. Sélectionnez-le à nouveau dans l’onglet « "
         "Dossiers ».",
         "Orrinel hat den Zugriff auf den Ordner dieser Datei verloren. Wählen Sie ihn im Reiter „Ordner“ "
         "erneut aus."},
        {PLAIN(undoAgedOut), "That entry has dropped out of the history. Settings can remember more renames.",
         "Cette entrée est sortie de l’historique. Les réglages permettent d’en mémoriser davantage.",
         "Dieser Eintrag ist aus dem Verlauf gefallen. In den Einstellungen lassen sich mehr Umbenennungen "
         "merken."},
        {PLAIN(historyNotSaved),
         "Orrinel cannot save its history right now, so it left the file as it is. "
         "Free some disk space and try again.",
         "Orrinel ne peut pas enregistrer son historique pour l’instant et a laissé le fichier tel quel. "
         "Libérez de l’espace disque et réessayez.",
         "Orrinel kann seinen Verlauf gerade nicht sichern und hat die Datei unverändert gelassen. Geben Sie "
         "Speicherplatz frei und versuchen Sie es erneut."},
        {PLAIN(undoAlreadyUndone), "That rename has already been undone.", "Ce renommage a déjà été annulé.",
         "Diese Umbenennung wurde bereits widerrufen."},
        {PLAIN(redoRenamedSince), "That file has been renamed since it was undone. The newer name stands.",
         "Ce fichier a été renommé depuis l’annulation. Le nom le plus récent prévaut.",
         "Diese Datei wurde seit dem Widerruf umbenannt. Der neuere Name gilt."},
        {PLAIN(redoSuperseded), "Orrinel renamed this file again afterwards. The newer entry stands.",
         "Orrinel a renommé ce fichier une nouvelle fois ensuite. L’entrée la plus récente prévaut.",
         "Orrinel hat diese Datei danach nochmals umbenannt. Der neuere Eintrag gilt."},
        {PLAIN(redoNameTaken), "The name Orrinel gave it now belongs to a different file.",
         "Le nom donné par Orrinel appartient désormais à un autre fichier.",
         "Der Name von Orrinel gehört inzwischen einer anderen Datei."},
        {PLAIN(redoAlreadyRedone), "That file already has the name Orrinel gave it.",
         "Ce fichier porte déjà le nom donné par Orrinel.",
         "Diese Datei trägt bereits den Namen von Orrinel."},
        {PLAIN(nameTemplate), "Name template", "Modèle de nom", "Namensvorlage"},
        {PLAIN(templateChoiceExplanation),
         "Orrinel works out which sort of file it is looking at and uses the matching template.",
         "Orrinel reconnaît le type de fichier et applique le modèle correspondant.",
         "Orrinel erkennt, um welche Art Datei es sich handelt, und verwendet die passende Vorlage."},
        {PLAIN(documents), "Documents", "Documents", "Dokumente"},
        {PLAIN(invoices), "Invoices", "Factures", "Rechnungen"},
        {PLAIN(photos), "Photos", "Photos", "Fotos"},
        {PLAIN(addField), "Add field", "Ajouter un champ", "Feld hinzufügen"},
        {PLAIN(removeField), "Remove field", "Retirer le champ", "Feld entfernen"},
        {PLAIN(moveLeft), "Move left", "Vers la gauche", "Nach links"},
        {PLAIN(moveRight), "Move right", "Vers la droite", "Nach rechts"},
        {PLAIN(noFieldsYet), "No fields yet. With none, nothing is renamed.",
         "Aucun champ pour l’instant. Sans champ, rien n’est renommé.",
         "Noch kein Feld. Ohne Feld wird nichts umbenannt."},
        {PLAIN(produces), "Produces", "Donne", "Ergibt"},
        {PLAIN(extraInstruction), "Extra instruction", "Instruction supplémentaire", "Zusätzliche Anweisung"},
        {PLAIN(extraInstructionHint), "In your own words: “Spell out company names, leave out amounts.”",
         "En vos propres mots : « Écrire les noms d’entreprise en entier, omettre les montants. »",
         "In eigenen Worten, etwa: „Firmennamen ausschreiben, Beträge weglassen.“"},
        {PLAIN(dateFormat), "Date format", "Format de date", "Datumsformat"},
        {PLAIN(dateFormatSorts), "With this format, a folder sorted by name is also sorted by date.",
         "Avec ce format, un dossier trié par nom est aussi trié par date.",
         "Mit diesem Format sortiert ein Ordner nach Namen auch nach Datum."},
        {PLAIN(dateFormatDoesNotSort), "With this format, sorting a folder by name does not sort it by date.",
         "Avec ce format, un dossier trié par nom ne l’est pas par date.",
         "Mit diesem Format sortiert ein Ordner nach Namen nicht nach Datum."},
        {PLAIN(applyDateFormatToRenamed),
         "Should the new date format apply to the files that have already been renamed?",
         "Le nouveau format de date doit-il s’appliquer aussi aux fichiers déjà renommés ?",
         "Soll das neue Datumsformat auch für die Dateien gelten, die bereits umbenannt wurden?"},
        {PLAIN(fieldHelpDate), "The date in the document, else when it was taken.",
         "La date du document, sinon la prise de vue.", "Das Datum im Dokument, sonst das Aufnahmedatum."},
        {PLAIN(fieldHelpTitle), "What it is about — “Invoice”, “Mountain lake”.",
         "Ce dont il s’agit — « Facture », « Bail ».", "Worum es geht — „Rechnung“, „Bergsee“."},
        {PLAIN(fieldHelpSender), "Who it came from. Empty for a photograph.",
         "De qui cela vient. Vide pour une photographie.", "Von wem es stammt. Bei einer Fotografie leer."},
        {PLAIN(fieldHelpSubject), "The finer subject — the product on a receipt.",
         "Le sujet précis — le produit sur un reçu.", "Das genauere Thema — das Produkt auf der Quittung."},
        {PLAIN(fieldHelpAmount), "Only when it appears in the document as written.",
         "Seulement s’il figure tel quel dans le document.", "Nur wenn er genau so im Dokument steht."},
        {PLAIN(fieldHelpKind), "The kind of file. The extension already says it.",
         "Le type de fichier. L’extension le dit déjà.", "Die Art der Datei. Die Endung sagt dasselbe."},
        {PLAIN(fieldHelpOriginal), "The old name, tidied up. Good for photo numbers.",
         "L’ancien nom, nettoyé. Bien pour les photos.", "Der bisherige Name, aufgeräumt. Gut für Fotos."},
        {PLAIN(settingsTab), "Settings", "Réglages", "Einstellungen"},
        {PLAIN(whenToRename), "When to rename", "Quand renommer", "Wann umbenannt wird"},
        {PLAIN(floorCautious), "Only when the name is obvious", "Seulement quand le nom est évident",
         "Nur wenn der Name eindeutig ist"},
        {PLAIN(floorBalanced), "Balanced", "Équilibré", "Ausgewogen"},
        {PLAIN(floorEager), "Whenever it beats the current name", "Dès que c’est mieux que le nom actuel",
         "Wann immer es besser ist als der jetzige Name"},
        {PLAIN(renamesToRemember), "Renames to remember", "Renommages mémorisés", "Umbenennungen merken"},
        {PLAIN(historyNone), "None", "Aucun", "Keine"},
        {PLAIN(historyOffWarning), "With no history, no rename can be undone.",
         "Sans historique, aucun renommage ne peut être annulé.",
         "Ohne Verlauf lässt sich keine Umbenennung widerrufen."},
        {PLAIN(showMascotInMenuBar), "Show the tumbit in the system tray",
         "Afficher le tumbit dans la zone de notification", "Tumbel im Infobereich zeigen"},
        {PLAIN(menuBarIconOffHelp),
         "Orrinel keeps running when you switch this off. Start Orrinel again to bring this window back.",
         "Orrinel continue de fonctionner si vous désactivez ceci. Relancez Orrinel pour retrouver cette "
         "fenêtre.",
         "Orrinel läuft weiter, wenn Sie dies ausschalten. Starten Sie Orrinel erneut, um dieses Fenster "
         "zurückzuholen."},
        {PLAIN(launchAtLogin), "Launch at login", "Lancer à l’ouverture de session",
         "Bei der Anmeldung starten"},
        {PLAIN(loginItemNotAllowed),
         "Your desktop is not launching Orrinel at login yet. Allow it in the desktop’s settings for startup "
         "applications.",
         "Votre bureau ne lance pas encore Orrinel à l’ouverture de session. Autorisez-le dans ses réglages "
         "des applications au démarrage.",
         "Ihre Arbeitsumgebung startet Orrinel noch nicht bei der Anmeldung. Erlauben Sie es in deren "
         "Einstellungen für Autostart-Programme."},
        {PLAIN(loginItemStillOn),
         "Your desktop is still launching Orrinel at login. Remove it in the desktop’s settings for startup "
         "applications.",
         "Votre bureau lance encore Orrinel à l’ouverture de session. Retirez-le dans ses réglages des "
         "applications au démarrage.",
         "Ihre Arbeitsumgebung startet Orrinel weiterhin bei der Anmeldung. Entfernen Sie es in deren "
         "Einstellungen für Autostart-Programme."},
        {PLAIN(renameOnBatteryPowerToo), "Rename on battery power too", "Renommer aussi sur batterie",
         "Auch im Batteriebetrieb umbenennen"},
        {PLAIN(languageLabel), "Language", "Langue", "Sprache"},
        {PLAIN(checkUpdatesAutomatically), "Check for updates automatically",
         "Rechercher les mises à jour automatiquement", "Automatisch nach Updates suchen"},
        {PLAIN(updatesExplanation),
         "Orrinel is sold directly rather than through your distribution, so without this check you would "
         "not "
         "hear about a fix. The check sends the app and system versions.",
         "Orrinel est vendu en direct, pas via votre distribution : sans cette recherche, vous "
         "n’apprendrez rien d’un correctif. La version de l’app et celle du système sont transmises.",
         "Orrinel wird direkt verkauft, nicht über Ihre Distribution — ohne diese Suche erfahren Sie von "
         "einer Korrektur nichts. Dabei werden die Programm- und Systemversion übermittelt."},
        {PLAIN(checkForUpdates), "Check for updates", "Rechercher les mises à jour", "Nach Updates suchen"},
        {PLAIN(sendUsageCounts), "Send anonymous usage counts", "Envoyer des statistiques anonymes",
         "Anonyme Nutzungszahlen senden"},
        {PLAIN(usageCountsExplanation),
         "Counts, not names: how many folders are watched and how many files were renamed. Filenames, paths "
         "and contents never leave this computer.",
         "Des nombres, pas des noms : combien de dossiers sont surveillés et combien de fichiers ont été "
         "renommés. Les noms de fichiers, les chemins et les contenus ne quittent jamais cet ordinateur.",
         "Zahlen, keine Namen: wie viele Ordner überwacht werden und wie viele Dateien umbenannt wurden. "
         "Dateinamen, Pfade und Inhalte verlassen diesen Computer nie."},
        {PLAIN(betterPhotoNames), "Better photo names", "Meilleurs noms de photos", "Bessere Fotonamen"},
        {PLAIN(photoModelExplanation),
         "Describes photos with a small model on this computer — a one-time download of about 500 MB. The "
         "pictures themselves never leave this computer; switching off keeps the download.",
         "Décrit les photos avec un petit modèle sur cet ordinateur — un téléchargement unique d'environ 500 "
         "Mo. Les images ne quittent jamais cet ordinateur ; désactiver conserve le téléchargement.",
         "Beschreibt Fotos mit einem kleinen Modell auf diesem Computer — ein einmaliger Download von rund "
         "500 MB. Die Bilder selbst verlassen diesen Computer nie; beim Ausschalten bleibt der Download "
         "erhalten."},
        {PLAIN(downloadingModel), "Downloading the model", "Téléchargement du modèle", "Modell wird geladen"},
        {PLAIN(tryAgain), "Try again", "Réessayer", "Erneut versuchen"},
        {PLAIN(removeDownload), "Remove download", "Supprimer le téléchargement", "Download entfernen"},
        {PLAIN(privacy), "Privacy", "Confidentialité", "Datenschutz"},
        {PLAIN(terms), "Terms", "Conditions", "Nutzungsbedingungen"},
        {PLAIN(cancel), "Cancel", "Annuler", "Abbrechen"},
        {PLAIN(done), "Done", "Terminé", "Fertig"},
        {PLAIN(downloadOffline), "The download is waiting for an internet connection.",
         "Le téléchargement attend une connexion Internet.",
         "Der Download wartet auf eine Internetverbindung."},
        {PLAIN(downloadDamaged), "A file arrived damaged and was discarded.",
         "Un fichier est arrivé endommagé et a été rejeté.",
         "Eine Datei kam beschädigt an und wurde verworfen."},
        {PLAIN(downloadDiskFull), "Not enough free disk space for the download.",
         "Pas assez d'espace libre pour le téléchargement.",
         "Nicht genügend freier Speicherplatz für den Download."},
        {PLAIN(downloadFailed), "The download did not finish.", "Le téléchargement a échoué.",
         "Der Download ist fehlgeschlagen."},
        {PLAIN(welcome), "Welcome to Orrinel", "Bienvenue dans Orrinel", "Willkommen bei Orrinel"},
        {PLAIN(privacyPromise),
         "Orrinel reads only files in the folders you add, and reads them on this computer. Your files never "
         "leave your computer.",
         "Orrinel ne lit que les fichiers des dossiers que vous ajoutez, et les lit sur cet ordinateur. Vos "
         "fichiers ne quittent jamais votre ordinateur.",
         "Orrinel liest nur Dateien in den Ordnern, die Sie hinzufügen, und liest sie auf diesem Computer. "
         "Ihre Dateien verlassen Ihren Computer nie."},
        {PLAIN(getStarted), "Get started", "C’est parti", "Los geht’s"},
        {PLAIN(withoutPhotoModel),
         "Without the model, photos get much plainer and often less accurate names.",
         "Sans le modèle, les photos reçoivent des noms nettement plus simples et souvent moins précis.",
         "Ohne das Modell erhalten Fotos deutlich einfachere, oft ungenauere Namen."},
        {PLAIN(openApp), "Open Orrinel", "Ouvrir Orrinel", "Orrinel öffnen"},
        {PLAIN(openSettings), "Open Settings", "Ouvrir les réglages", "Einstellungen öffnen"},
        {PLAIN(pauseEverything), "Pause everything", "Tout suspendre", "Alles pausieren"},
        {PLAIN(resumeMenu), "Resume", "Reprendre", "Fortsetzen"},
        {PLAIN(quit), "Quit", "Quitter", "Beenden"},
    };
    return table;
}

// The texts whose French and German are our own translation rather than a fixed wording: they are held only
// to the typography below.
const std::vector<Text>& ownTranslations() {
    static const std::vector<Text> texts{
        PLAIN(languageName),    PLAIN(separateTemplate),   PLAIN(skipLowConfidence),
        PLAIN(skipUnsupported), PLAIN(skipStillWriting),   PLAIN(skipUnreadable),
        PLAIN(availableFields), PLAIN(templateUnreadable), PLAIN(needsDesktopSession),
    };
    return texts;
}

// Every text function, with arguments where it takes them.
const std::vector<Text>& allTexts() {
    static const std::vector<Text> texts = [] {
        std::vector<Text> all = ownTranslations();
        for (const auto& wording : wordings()) {
            all.push_back(wording.text);
        }
        return all;
    }();
    return texts;
}

// Functions of the header that are not texts.
const std::set<std::string> notTexts{"language", "systemLanguage"};

// A text function added to the header without a row above would escape every typography check.
TEST(StringsTable, CoversEveryTextFunctionOfTheHeader) {
    std::ifstream header(ORRINEL_SOURCE_DIR "/core/model/Strings.h");
    ASSERT_TRUE(header.good());
    std::set<std::string> declared;
    std::string line;
    while (std::getline(header, line)) {
        const std::string prefix = "std::string ";
        if (line.rfind(prefix, 0) == 0) {
            declared.insert(line.substr(prefix.size(), line.find('(') - prefix.size()));
        }
    }
    std::set<std::string> covered = notTexts;
    for (const auto& text : allTexts()) {
        covered.insert(text.name);
    }
    EXPECT_GT(declared.size(), 100u);
    EXPECT_EQ(declared, covered);
}

TEST(StringsTable, EveryTextHasItsFixedWordingInEachLanguage) {
    for (const auto& wording : wordings()) {
        SCOPED_TRACE(wording.text.name + ": " + wording.en);
        EXPECT_EQ(wording.text.make("en"), wording.en);
        EXPECT_EQ(wording.text.make("fr"), wording.fr);
        EXPECT_EQ(wording.text.make("de"), wording.de);
    }
}

// A text is either held to a fixed wording or is one of our own few translations, never both.
TEST(StringsTable, OwnTranslationsHaveNoFixedWording) {
    std::set<std::string> fixed;
    for (const auto& wording : wordings()) {
        fixed.insert(wording.text.name);
    }
    for (const auto& text : ownTranslations()) {
        EXPECT_EQ(fixed.count(text.name), 0u) << text.name;
    }
}

bool contains(std::string_view text, std::string_view piece) {
    return text.find(piece) != std::string_view::npos;
}

// Each occurrence of `mark` must have exactly one ordinary space on the sides asked for.
void expectSpaced(std::string_view text, std::string_view mark, bool before, bool after) {
    for (auto at = text.find(mark); at != std::string_view::npos; at = text.find(mark, at + 1)) {
        if (before) {
            EXPECT_TRUE(at > 0 && text[at - 1] == ' ') << "no space before " << mark;
        }
        if (after) {
            const auto next = at + mark.size();
            EXPECT_TRUE(next < text.size() && text[next] == ' ') << "no space after " << mark;
        }
    }
}

// Opening and closing marks alternate, starting with an opening one, and none is left open.
void expectPaired(std::string_view text, std::string_view open, std::string_view close) {
    bool inside = false;
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, open.size()) == open) {
            EXPECT_FALSE(inside) << "nested " << open;
            inside = true;
            i += open.size();
        } else if (text.substr(i, close.size()) == close) {
            EXPECT_TRUE(inside) << "stray " << close;
            inside = false;
            i += close.size();
        } else {
            ++i;
        }
    }
    EXPECT_FALSE(inside) << "unclosed " << open;
}

// The two French texts that keep a straight apostrophe.
const std::set<std::string> straightApostropheInFrench{"photoModelExplanation", "downloadDiskFull"};

TEST(StringsTable, EveryTextKeepsTheTypography) {
    for (const auto& entry : allTexts()) {
        for (const std::string_view language : {"en", "fr", "de"}) {
            const std::string text = entry.make(language);
            SCOPED_TRACE(entry.name + " " + std::string(language) + ": " + text);
            ASSERT_FALSE(text.empty());
            EXPECT_TRUE(text::isValidUtf8(text));
            EXPECT_TRUE(text::isNfc(text));
            EXPECT_EQ(text::trimmed(text), text);
            EXPECT_FALSE(contains(text, "  "));
            for (const char* nonBreaking : {"\u00A0", "\u202F", "\u2007", "\u2060", "\uFEFF"}) {
                EXPECT_FALSE(contains(text, nonBreaking)) << "non-breaking space";
            }
            EXPECT_FALSE(contains(text, "\"")) << "straight double quote";
            EXPECT_FALSE(contains(text, "‘"));
            if (language == "fr" && straightApostropheInFrench.count(entry.name) > 0) {
                EXPECT_FALSE(contains(text, "’"));
            } else {
                EXPECT_FALSE(contains(text, "'")) << "straight apostrophe";
            }
            EXPECT_FALSE(contains(text, "...")) << "three dots for an ellipsis";
            EXPECT_FALSE(contains(text, "–")) << "en dash";
            EXPECT_FALSE(contains(text, " - ")) << "hyphen for a dash";
            EXPECT_FALSE(contains(text, "--"));
            expectSpaced(text, "—", true, true);
            expectSpaced(text, "▸", true, true);
            expectSpaced(text, "·", true, true);
            EXPECT_FALSE(contains(text, " ,"));
            EXPECT_FALSE(contains(text, " ."));

            const auto words = text::words(text::lowercased(text));
            const auto hasWord = [&](std::initializer_list<std::string_view> banned) {
                return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
                    return std::find(banned.begin(), banned.end(), word) != banned.end();
                });
            };
            if (language == "en") {
                for (const char* foreign : {"«", "»", "„"}) {
                    EXPECT_FALSE(contains(text, foreign));
                }
                expectPaired(text, "“", "”");
            } else if (language == "fr") {
                for (const char* foreign : {"“", "”", "„"}) {
                    EXPECT_FALSE(contains(text, foreign));
                }
                expectPaired(text, "«", "»");
                expectSpaced(text, "«", false, true);
                expectSpaced(text, "»", true, false);
                expectSpaced(text, ":", true, false);
                expectSpaced(text, "?", true, false);
                EXPECT_FALSE(hasWord({"tu", "toi", "ton", "ta", "tes", "te"})) << "French says vous";
            } else {
                for (const char* foreign : {"«", "»", "”"}) {
                    EXPECT_FALSE(contains(text, foreign));
                }
                expectPaired(text, "„", "“");
                EXPECT_FALSE(hasWord({"du", "dich", "dir", "dein", "deine", "deinen", "deiner", "deines"}))
                    << "German says Sie";
            }
        }
    }
}

TEST(StringsTable, EveryCodeButDeAndFrReadsEnglish) {
    for (const auto& entry : allTexts()) {
        SCOPED_TRACE(entry.name);
        const std::string english = entry.make("en");
        for (const std::string_view code : {"", "DE", "de-CH", "FR", "fr_FR", "it", "english"}) {
            EXPECT_EQ(entry.make(code), english) << code;
        }
    }
}

// Whether a text sends the user to the other platform: its machine, file manager, settings, login items,
// folders, menu bar or store. Words are compared whole ("Mac" but not "machine"), phrases anywhere.
bool namesTheOtherPlatform(std::string_view text) {
    static const std::set<std::string> words{
        "mac", "macs", "macos", "finder", "apple", "systemeinstellungen", "anmeldeobjekte", "menüleiste"};
    static const std::vector<std::string_view> phrases{
        "app store",           "system settings",      "réglages système", "login items",
        "applications folder", "dossier applications", "programme-ordner", "menu bar",
        "barre des menus"};
    const std::string lowered = text::lowercased(text);
    const auto found = text::words(lowered);
    return std::any_of(found.begin(), found.end(),
                       [](const std::string& word) { return words.count(word); }) ||
           std::any_of(phrases.begin(), phrases.end(),
                       [&](std::string_view phrase) { return contains(lowered, phrase); });
}

TEST(StringsTable, NoTextNamesTheOtherPlatform) {
    // The texts this platform had to reword, as they first read: each must be caught.
    for (const char* earlier :
         {"Renaming is paused while this Mac is on battery.", "Ouvrir les Réglages Système", "Show in Finder",
          "Allow it in System Settings ▸ General ▸ Login Items.",
          "Open Orrinel again from your Applications folder", "Afficher le tumbit dans la barre des menus",
          "aus dem Programme-Ordner",
          "Erlauben Sie es unter Systemeinstellungen ▸ Allgemein ▸ Anmeldeobjekte.",
          "The check sends the app and macOS versions.", "Apple Intelligence is switched off.",
          "nicht über den App Store", "Tumbel in der Menüleiste zeigen"}) {
        EXPECT_TRUE(namesTheOtherPlatform(earlier)) << earlier;
    }
    EXPECT_FALSE(namesTheOtherPlatform("The machine cools down; Finderlohn is German for a reward."));

    for (const auto& entry : allTexts()) {
        for (const std::string_view language : {"en", "fr", "de"}) {
            const std::string text = entry.make(language);
            EXPECT_FALSE(namesTheOtherPlatform(text)) << entry.name << " " << language << ": " << text;
        }
    }
    // The privacy statement that ships with the program, line by line.
    std::ifstream privacy(ORRINEL_SOURCE_DIR "/app/views/shipped/privacy.txt");
    ASSERT_TRUE(privacy.good());
    int lines = 0;
    for (std::string line; std::getline(privacy, line); ++lines) {
        EXPECT_FALSE(namesTheOtherPlatform(line)) << "privacy.txt: " << line;
    }
    EXPECT_GT(lines, 20);
}

TEST(StringsLanguage, TakesTheFirstSupportedPreferredLanguage) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"de-CH", "en-US"}, "de"},
        {{"zh-Hans", "fr-FR"}, "fr"},
        {{"EN-GB"}, "en"},
        {{"it-IT"}, "en"},
        {{}, "en"},
        {{"f", "", "Fr"}, "fr"},
        {{"deu", "fr"}, "de"},
        {{"e"}, "en"},
    };
    for (const auto& [preferred, expected] : cases) {
        std::string trace;
        for (const auto& entry : preferred) {
            trace += entry + ",";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(Strings::language(preferred), expected);
    }
    EXPECT_EQ(
        std::vector<std::string_view>(Strings::supportedLanguages.begin(), Strings::supportedLanguages.end()),
        (std::vector<std::string_view>{"en", "de", "fr"}));
}

Strings::EnvironmentLookup environmentOf(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(std::string(name));
        if (found == variables.end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

TEST(StringsLanguage, ReadsTheSessionLanguagesInGettextOrder) {
    const auto all = environmentOf({{"LANGUAGE", "it:fr_CH::de"},
                                    {"LC_ALL", ""},
                                    {"LC_MESSAGES", "de_DE.UTF-8"},
                                    {"LANG", "en_US.UTF-8"}});
    EXPECT_EQ(Strings::preferredLanguages(all),
              (std::vector<std::string>{"it", "fr_CH", "de", "de_DE.UTF-8", "en_US.UTF-8"}));

    const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases{
        {{}, "en"},
        {{{"LANG", "de_CH.UTF-8"}}, "de"},
        {{{"LANG", "de_CH.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "de_AT.UTF-8"}}, "de"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:de"}}, "fr"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "it:pt"}}, "de"},
        {{{"LANG", "C.UTF-8"}}, "en"},
        {{{"LC_ALL", "POSIX"}, {"LANG", "fr_BE"}}, "fr"},
    };
    for (const auto& [variables, expected] : cases) {
        std::string trace;
        for (const auto& [name, value] : variables) {
            trace += name + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(Strings::systemLanguage(environmentOf(variables)), expected);
    }
}

TEST(StringsLanguage, NamesEachLanguageInItself) {
    const std::vector<std::pair<std::string_view, std::string>> cases{{"de", "Deutsch"}, {"fr", "Français"},
                                                                      {"en", "English"}, {"DE", "English"},
                                                                      {"pt", "English"}, {"", "English"}};
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Strings::languageName(code), name);
    }
}

TEST(StringsCounted, SingularForOneAndDigitsOtherwise) {
    struct Case {
        std::function<std::string(int64_t, std::string_view)> make;
        int64_t count;
        std::string_view language;
        std::string expected;
    };
    const std::vector<Case> cases{
        {Strings::filesWaiting, 0, "en", "0 files are waiting."},
        {Strings::filesWaiting, 1, "en", "1 file is waiting."},
        {Strings::filesWaiting, 12, "en", "12 files are waiting."},
        {Strings::filesWaiting, -3, "en", "-3 files are waiting."},
        {Strings::filesWaiting, 1234567, "en", "1234567 files are waiting."},
        {Strings::filesWaiting, 1, "de", "1 Datei wartet."},
        {Strings::filesWaiting, 2, "de", "2 Dateien warten."},
        {Strings::filesWaiting, 1, "fr", "1 fichier en attente."},
        {Strings::filesWaiting, 0, "fr", "0 fichiers en attente."},
        {Strings::filesWaitingShort, 1, "en", "1 file waiting"},
        {Strings::filesWaitingShort, 5, "en", "5 files waiting"},
        {Strings::filesWaitingShort, 1, "fr", "1 fichier en attente"},
        {Strings::filesWaitingShort, 5, "fr", "5 fichiers en attente"},
        {Strings::filesWaitingShort, 1, "de", "1 Datei wartet"},
        {Strings::filesWaitingShort, 5, "de", "5 Dateien warten"},
        {Strings::folderLimitReached, 20, "en",
         "Orrinel watches up to 20 folders. Remove one before adding another."},
        {Strings::folderLimitReached, 20, "de",
         "Orrinel überwacht bis zu 20 Ordner. Entfernen Sie einen, bevor Sie einen weiteren hinzufügen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.make(c.count, c.language), c.expected);
    }
}

TEST(StringsCounted, MenuStatusPicksTheWordByTheFolderCount) {
    EXPECT_EQ(Strings::menuStatus(3, 0, "en"), "Watching 3 folders · 0 renamed");
    EXPECT_EQ(Strings::menuStatus(1, 1, "en"), "Watching 1 folder · 1 renamed");
    EXPECT_EQ(Strings::menuStatus(3, 0, "de"), "3 Ordner überwacht · 0 umbenannt");
    EXPECT_EQ(Strings::menuStatus(1, 1, "de"), "1 Ordner überwacht · 1 umbenannt");
    EXPECT_EQ(Strings::menuStatus(1, 1, "fr"), "1 dossier surveillé · 1 renommés");
    EXPECT_EQ(Strings::menuStatus(0, 5, "fr"), "0 dossiers surveillés · 5 renommés");
}

TEST(StringsNames, QuoteFolderAndFileNamesAsEachLanguageDoes) {
    EXPECT_EQ(Strings::alreadyWatched("Downloads", "en"), "Downloads is already being watched.");
    EXPECT_EQ(Strings::alreadyWatched("Downloads", "fr"), "« Downloads » est déjà surveillé.");
    EXPECT_EQ(Strings::alreadyWatched("Downloads", "de"), "„Downloads“ wird bereits überwacht.");
    EXPECT_EQ(Strings::addFolderNamed("Scans", "en"), "Add Scans");
    EXPECT_EQ(Strings::addFolderNamed("Scans", "fr"), "Ajouter « Scans »");
    EXPECT_EQ(Strings::addFolderNamed("Scans", "de"), "„Scans“ hinzufügen");
    EXPECT_EQ(Strings::lostAccessTo("Scans", "en"), "Orrinel has lost access to Scans.");
    EXPECT_EQ(Strings::lostAccessTo("Scans", "fr"), "Orrinel n’a plus accès à « Scans ».");
    EXPECT_EQ(Strings::lostAccessTo("Scans", "de"), "Orrinel hat den Zugriff auf „Scans“ verloren.");
    EXPECT_EQ(
        Strings::folderInsideWatched("Home", "en"),
        "That folder is inside Home, which Orrinel already watches — subfolders are included, so there is "
        "nothing more to do.");
    EXPECT_EQ(Strings::folderInsideWatched("Home", "fr"),
              "Ce dossier se trouve dans « Home », déjà surveillé par Orrinel — les sous-dossiers sont "
              "inclus, il n’y "
              "a donc rien à faire.");
    EXPECT_EQ(Strings::folderInsideWatchedShort("Home", "de"),
              "Dieser Ordner liegt in „Home“, das Orrinel bereits überwacht.");
    EXPECT_EQ(Strings::renamedWithDifferentName("A 2.pdf", "en"),
              "That name was taken, so the file is now called “A 2.pdf”.");
    EXPECT_EQ(Strings::redoneWithDifferentName("A 2.pdf", "fr"),
              "Le nom voulu était pris : le fichier s’appelle désormais « A 2.pdf ».");
    EXPECT_EQ(Strings::undoneWithDifferentName("A 2.pdf", "de"),
              "Der ursprüngliche Name war belegt, daher heisst die Datei jetzt „A 2.pdf“.");
}

TEST(StringsNames, InsertTheArgumentAsGiven) {
    // Names are neither trimmed, shortened nor escaped, even when they hold quotation marks or braces.
    const std::string odd = " «x» {title} \"q\" ";
    EXPECT_EQ(Strings::addFolderNamed(odd, "en"), "Add " + odd);
    EXPECT_EQ(Strings::alreadyWatched("", "fr"), "«  » est déjà surveillé.");
    const std::string longName(300, 'n');
    EXPECT_EQ(Strings::renamedWithDifferentName(longName, "de"),
              "Der Name war belegt, daher heisst die Datei jetzt „" + longName + "“.");
}

TEST(StringsFixed, WordingsThatMustNotDrift) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {Strings::undo("de"), Strings::undone("de"), "Widerrufen"},
        {Strings::options("fr"), Strings::settingsTab("fr"), "Réglages"},
        {Strings::options("de"), Strings::settingsTab("de"), "Einstellungen"},
        {Strings::showMascotInMenuBar("en"), "Show the tumbit in the system tray", ""},
        {Strings::showMascotInMenuBar("fr"), "Afficher le tumbit dans la zone de notification", ""},
        {Strings::showMascotInMenuBar("de"), "Tumbel im Infobereich zeigen", ""},
        {Strings::done("fr"), "Terminé", ""},
        {Strings::done("it"), "Done", ""},
        {Strings::getStarted("de"), "Los geht’s", ""},
        {Strings::getStarted("fr"), "C’est parti", ""},
        {Strings::addFolderEllipsis("en"), "Add folder…", ""},
        {Strings::pickAgain("en"), "Pick it again…", ""},
        {Strings::batteryHint("de"),
         "Schalten Sie „Auch im Batteriebetrieb umbenennen“ ein — oder schließen Sie den Computer ans "
         "Stromnetz an.",
         ""},
        {Strings::loginItemNotAllowed("en"),
         "Your desktop is not launching Orrinel at login yet. Allow it in the desktop’s settings for startup "
         "applications.",
         ""},
        {Strings::noFoldersExplanation("fr"),
         "Choisissez un dossier — « Téléchargements », par exemple — et Orrinel renommera les nouveaux "
         "fichiers "
         "d’après leur contenu.",
         ""},
    };
    for (const auto& [actual, expected, alsoExpected] : cases) {
        EXPECT_EQ(actual, expected);
        if (!alsoExpected.empty()) {
            EXPECT_EQ(actual, alsoExpected);
        }
    }
    // The battery hint names the switch by its own label.
    for (const std::string_view language : {"en", "fr", "de"}) {
        SCOPED_TRACE(language);
        EXPECT_TRUE(contains(Strings::batteryHint(language), Strings::renameOnBatteryPowerToo(language)));
    }
}

TEST(StringsFixed, TwinNamesGiveTheSameText) {
    for (const std::string_view language : {"en", "fr", "de", "", "DE", "xx"}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(Strings::resume(language), Strings::resumeMenu(language));
        for (const int64_t count : {-1, 0, 1, 2, 99}) {
            EXPECT_EQ(Strings::filesWaiting(count, language), Strings::filesWaitingNotice(count, language));
        }
    }
    EXPECT_EQ(Strings::resumeMenu("fr"), "Reprendre");
    EXPECT_EQ(Strings::resumeMenu("de"), "Fortsetzen");
}

// The refusals are owned by UndoFailure; the table must give its texts, every one of them, and nothing else.
TEST(StringsTwins, UndoAndRedoRefusalsAreThoseOfUndoFailure) {
    using Text = std::function<std::string(std::string_view)>;
    const std::vector<std::tuple<UndoFailure, Text, Text>> cases{
        {UndoFailure::fileMissing, Strings::undoFileMissing, Strings::undoFileMissing},
        {UndoFailure::renamedSinceBySomeoneElse, Strings::undoRenamedSince, Strings::redoRenamedSince},
        {UndoFailure::supersededByLaterRename, Strings::undoSuperseded, Strings::redoSuperseded},
        {UndoFailure::originalNameTaken, Strings::undoOriginalNameTaken, Strings::redoNameTaken},
        {UndoFailure::folderAccessLost, Strings::undoFolderAccessLost, Strings::undoFolderAccessLost},
        {UndoFailure::agedOut, Strings::undoAgedOut, Strings::undoAgedOut},
        {UndoFailure::alreadyUndone, Strings::undoAlreadyUndone, Strings::redoAlreadyRedone},
        {UndoFailure::notUndone, Strings::undoAlreadyUndone, Strings::redoAlreadyRedone},
        {UndoFailure::historyNotSaved, Strings::historyNotSaved, Strings::historyNotSaved},
    };
    ASSERT_EQ(cases.size(), UndoFailure::allCases().size());
    for (const auto& [failure, undoText, redoText] : cases) {
        for (const std::string_view language : {"en", "fr", "de", "DE", ""}) {
            SCOPED_TRACE(std::string(failure.rawValue()) + " " + std::string(language));
            EXPECT_EQ(undoText(language), failure.undoMessage(language));
            EXPECT_EQ(redoText(language), failure.redoMessage(language));
        }
    }
    EXPECT_EQ(
        Strings::undoAgedOut("de"),
        "Dieser Eintrag ist aus dem Verlauf gefallen. In den Einstellungen lassen sich mehr Umbenennungen "
        "merken.");
    EXPECT_EQ(Strings::redoNameTaken("en"), "The name Orrinel gave it now belongs to a different file.");
}

TEST(StringsTwins, ModelStatesAreThoseOfModelAvailability) {
    using Text = std::function<std::string(std::string_view)>;
    const std::vector<std::tuple<ModelAvailability, Text, Text>> cases{
        {ModelAvailability::appleIntelligenceOff, Strings::intelligenceOff,
         Strings::intelligenceOffExplanation},
        {ModelAvailability::notEligible, Strings::intelligenceNotEligible,
         Strings::intelligenceNotEligibleExplanation},
        {ModelAvailability::notReady, Strings::intelligenceNotReady,
         Strings::intelligenceNotReadyExplanation},
    };
    for (const auto& [state, title, explanation] : cases) {
        for (const std::string_view language : {"en", "fr", "de", "de-CH", ""}) {
            SCOPED_TRACE(std::string(state.rawValue()) + " " + std::string(language));
            EXPECT_EQ(title(language), state.title(language));
            EXPECT_EQ(explanation(language), state.explanation(language));
        }
    }
    EXPECT_EQ(Strings::intelligenceNotReady("fr"), "Le modèle de langage local se prépare encore.");
    EXPECT_EQ(Strings::intelligenceNotReady("it"), "The local language model is still getting ready.");
}

TEST(StringsTwins, DownloadFailuresAreThoseOfVLMDownloadFailure) {
    using Text = std::function<std::string(std::string_view)>;
    const std::vector<std::pair<VLMDownloadFailure, Text>> cases{
        {VLMDownloadFailure::offline, Strings::downloadOffline},
        {VLMDownloadFailure::checksumMismatch, Strings::downloadDamaged},
        {VLMDownloadFailure::diskFull, Strings::downloadDiskFull},
        {VLMDownloadFailure::other, Strings::downloadFailed},
    };
    ASSERT_EQ(cases.size(), VLMDownloadFailure::allCases().size());
    for (const auto& [failure, text] : cases) {
        for (const std::string_view language : {"en", "fr", "de", "DE", ""}) {
            SCOPED_TRACE(std::string(failure.rawValue()) + " " + std::string(language));
            EXPECT_EQ(text(language), failure.message(language));
        }
    }
    EXPECT_EQ(Strings::downloadDiskFull("fr"), "Pas assez d'espace libre pour le téléchargement.");
}

TEST(StringsTwins, FieldHelpIsThatOfNameToken) {
    using Text = std::function<std::string(std::string_view)>;
    const std::vector<std::pair<NameToken, Text>> cases{
        {NameToken::date, Strings::fieldHelpDate},         {NameToken::title, Strings::fieldHelpTitle},
        {NameToken::sender, Strings::fieldHelpSender},     {NameToken::subject, Strings::fieldHelpSubject},
        {NameToken::amount, Strings::fieldHelpAmount},     {NameToken::kind, Strings::fieldHelpKind},
        {NameToken::original, Strings::fieldHelpOriginal},
    };
    ASSERT_EQ(cases.size(), NameToken::allCases().size());
    for (const auto& [token, text] : cases) {
        for (const std::string_view language : {"en", "fr", "de", "Fr", ""}) {
            SCOPED_TRACE(std::string(token.rawValue()) + " " + std::string(language));
            EXPECT_EQ(text(language), token.help(language));
        }
    }
    EXPECT_EQ(Strings::fieldHelpTitle("fr"), "Ce dont il s’agit — « Facture », « Bail ».");
}

} // namespace
} // namespace orrinel
