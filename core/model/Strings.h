#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every user-facing text of the core in English, French and German. Each text is one function: its arguments
// first, the language code last. Exactly "de" gives German and exactly "fr" French; every other code, "DE"
// and "de-CH" included, gives English. The texts are constants here; no catalogue is read.
namespace orrinel::Strings {

// The codes the language picker offers, in its order.
inline constexpr std::array<std::string_view, 3> supportedLanguages{"en", "de", "fr"};

// The interface language for a list of preferred language identifiers, most preferred first: the first entry
// whose first two characters, lower-cased, are a supported code; "en" when none is.
std::string language(const std::vector<std::string>& preferredLanguages);

// Reads one environment variable; none when it is not set. The program looks up the snapshot that its
// composition takes with `environmentSnapshot` of the system adapters.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The session's preferred languages: the entries of LANGUAGE (a colon-separated list), then LC_ALL,
// LC_MESSAGES and LANG, each as set ("de_CH.UTF-8"); unset and empty entries are left out.
std::vector<std::string> preferredLanguages(const EnvironmentLookup& environment);
// The language of fresh settings: `language` of the session's preferred languages.
std::string systemLanguage(const EnvironmentLookup& environment);

// The language's own name, the same in every interface language.
std::string languageName(std::string_view code);

// Texts with arguments and counted texts.
std::string addFolderNamed(std::string_view folderName, std::string_view language);
std::string folderInsideWatched(std::string_view watchedFolderName, std::string_view language);
std::string folderInsideWatchedShort(std::string_view watchedFolderName, std::string_view language);
std::string alreadyWatched(std::string_view folderName, std::string_view language);
std::string folderLimitReached(int64_t limit, std::string_view language);
std::string lostAccessTo(std::string_view folderName, std::string_view language);
// After a rename by hand that could not give the typed name: another file had it; it was too long for a file
// name; both; it held what a file name cannot (characters, a leading dot, runs of spaces); that and taken.
std::string renamedWithDifferentName(std::string_view fileName, std::string_view language);
std::string renamedShortened(std::string_view fileName, std::string_view language);
std::string renamedShortenedAndTaken(std::string_view fileName, std::string_view language);
std::string renamedCorrected(std::string_view fileName, std::string_view language);
std::string renamedCorrectedAndTaken(std::string_view fileName, std::string_view language);
std::string redoneWithDifferentName(std::string_view fileName, std::string_view language);
std::string undoneWithDifferentName(std::string_view fileName, std::string_view language);
std::string filesWaitingShort(int64_t count, std::string_view language);
std::string filesWaiting(int64_t count, std::string_view language);
std::string filesWaitingNotice(int64_t count, std::string_view language);
std::string menuStatus(int64_t watchedFolders, int64_t renames, std::string_view language);

// Status and readiness.
std::string readingFiles(std::string_view language);
std::string pausedNotice(std::string_view language);
std::string pausedOnBattery(std::string_view language);
std::string batteryHint(std::string_view language);
std::string pausedHot(std::string_view language);
// Renaming waits because the rename history cannot be written (a full disk, no permission).
std::string pausedHistoryUnsaved(std::string_view language);
std::string historyUnsavedHint(std::string_view language);
std::string carriesOnByItself(std::string_view language);
std::string renameOnBatteryToo(std::string_view language);
std::string paused(std::string_view language);
std::string intelligenceOn(std::string_view language);

// Headlines and explanations of the language model's states: the texts of ModelAvailability, which owns them.
std::string intelligenceOff(std::string_view language);
std::string intelligenceNotEligible(std::string_view language);
std::string intelligenceNotReady(std::string_view language);
std::string intelligenceOffExplanation(std::string_view language);
std::string intelligenceNotEligibleExplanation(std::string_view language);
std::string intelligenceNotReadyExplanation(std::string_view language);

// Folders tab, new-folder sheet and folder-access banner.
std::string foldersTab(std::string_view language);
std::string noFoldersYet(std::string_view language);
std::string noFoldersExplanation(std::string_view language);
std::string addFolderEllipsis(std::string_view language);
std::string subfoldersIncluded(std::string_view language);
std::string options(std::string_view language);
std::string removeFolder(std::string_view language);
std::string pause(std::string_view language);
std::string resume(std::string_view language);
std::string separateTemplate(std::string_view language);
std::string separateTemplateHelp(std::string_view language);
std::string asInSettings(std::string_view language);
std::string applyTemplateToRenamed(std::string_view language);
std::string renameExistingToo(std::string_view language);
std::string onlyNewFiles(std::string_view language);
std::string checkTemplatesFirst(std::string_view language);
std::string doNotRenameExisting(std::string_view language);
std::string addFolderButton(std::string_view language);
std::string lostAccessExplanation(std::string_view language);
std::string pickAgain(std::string_view language);

// History tab and renaming by hand.
std::string historyTab(std::string_view language);
std::string nothingRenamedYet(std::string_view language);
std::string historyOffExplanation(std::string_view language);
std::string undo(std::string_view language);
std::string undone(std::string_view language);
std::string redo(std::string_view language);
std::string willNotRenameAgain(std::string_view language);
std::string editName(std::string_view language);
std::string notAFilename(std::string_view language);
std::string nameIsYours(std::string_view language);
std::string showInFinder(std::string_view language);
std::string preview(std::string_view language);
std::string previewUnavailable(std::string_view language);
// The desktop had no program to open what was asked for ("Show in folder", "Open", the privacy and terms
// links).
std::string folderCouldNotBeOpened(std::string_view language);
std::string fileCouldNotBeOpened(std::string_view language);
std::string linkCouldNotBeOpened(std::string_view language);
std::string clearHistory(std::string_view language);
std::string clearHistoryWarning(std::string_view language);
std::string skipLowConfidence(std::string_view language);
std::string skipUnsupported(std::string_view language);
std::string skipStillWriting(std::string_view language);
std::string skipUnreadable(std::string_view language);

// Undo and redo refusals: the texts of UndoFailure, which owns them.
std::string undoFileMissing(std::string_view language);
std::string undoRenamedSince(std::string_view language);
std::string undoSuperseded(std::string_view language);
std::string undoOriginalNameTaken(std::string_view language);
std::string undoFolderAccessLost(std::string_view language);
std::string undoAgedOut(std::string_view language);
std::string historyNotSaved(std::string_view language);
std::string undoAlreadyUndone(std::string_view language);
std::string redoRenamedSince(std::string_view language);
std::string redoSuperseded(std::string_view language);
std::string redoNameTaken(std::string_view language);
std::string redoAlreadyRedone(std::string_view language);

// Name templates and the template editor.
std::string nameTemplate(std::string_view language);
std::string templateChoiceExplanation(std::string_view language);
std::string documents(std::string_view language);
std::string invoices(std::string_view language);
std::string photos(std::string_view language);
std::string availableFields(std::string_view language);
std::string addField(std::string_view language);
std::string removeField(std::string_view language);
std::string moveLeft(std::string_view language);
std::string moveRight(std::string_view language);
std::string noFieldsYet(std::string_view language);
std::string produces(std::string_view language);
std::string templateUnreadable(std::string_view language);
std::string extraInstruction(std::string_view language);
std::string extraInstructionHint(std::string_view language);
std::string dateFormat(std::string_view language);
std::string dateFormatSorts(std::string_view language);
std::string dateFormatDoesNotSort(std::string_view language);
std::string applyDateFormatToRenamed(std::string_view language);

// Help lines of the template fields: the texts of NameToken, which owns them.
std::string fieldHelpDate(std::string_view language);
std::string fieldHelpTitle(std::string_view language);
std::string fieldHelpSender(std::string_view language);
std::string fieldHelpSubject(std::string_view language);
std::string fieldHelpAmount(std::string_view language);
std::string fieldHelpKind(std::string_view language);
std::string fieldHelpOriginal(std::string_view language);

// Settings window.
std::string settingsTab(std::string_view language);
std::string whenToRename(std::string_view language);
std::string floorCautious(std::string_view language);
std::string floorBalanced(std::string_view language);
std::string floorEager(std::string_view language);
std::string renamesToRemember(std::string_view language);
std::string historyNone(std::string_view language);
std::string historyOffWarning(std::string_view language);
std::string showMascotInMenuBar(std::string_view language);
std::string menuBarIconOffHelp(std::string_view language);
std::string launchAtLogin(std::string_view language);
std::string loginItemNotAllowed(std::string_view language);
std::string loginItemStillOn(std::string_view language);
std::string renameOnBatteryPowerToo(std::string_view language);
std::string languageLabel(std::string_view language);
std::string checkUpdatesAutomatically(std::string_view language);
std::string updatesExplanation(std::string_view language);
std::string checkForUpdates(std::string_view language);
std::string sendUsageCounts(std::string_view language);
std::string usageCountsExplanation(std::string_view language);
std::string betterPhotoNames(std::string_view language);
std::string photoModelExplanation(std::string_view language);
std::string downloadingModel(std::string_view language);
std::string tryAgain(std::string_view language);
std::string removeDownload(std::string_view language);
std::string privacy(std::string_view language);
std::string terms(std::string_view language);
std::string cancel(std::string_view language);
std::string done(std::string_view language);

// A failed model download: the texts of VLMDownloadFailure, which owns them.
std::string downloadOffline(std::string_view language);
std::string downloadDamaged(std::string_view language);
std::string downloadDiskFull(std::string_view language);
std::string downloadFailed(std::string_view language);

// First-run window and the actions of the menu-bar popover.
std::string welcome(std::string_view language);
std::string privacyPromise(std::string_view language);
std::string getStarted(std::string_view language);
std::string withoutPhotoModel(std::string_view language);
std::string openApp(std::string_view language);
std::string openSettings(std::string_view language);
std::string pauseEverything(std::string_view language);
std::string resumeMenu(std::string_view language);
std::string quit(std::string_view language);

// The one line the program prints when started where no desktop session can show its windows.
std::string needsDesktopSession(std::string_view language);

} // namespace orrinel::Strings
