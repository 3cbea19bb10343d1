#pragma once

#include "app/shell/Scheduler.h"
#include "app/views/MakerLinks.h"
#include "core/model/Settings.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class QPushButton;

namespace orrinel {

class AppModel;
class TemplateChipField;

// The settings window's content: a scrolling form of four sections (name templates, history, general,
// privacy) over a footer with the links, the version and Done. The view holds a draft of the settings; every
// edit that leaves the draft different from the applied settings is applied through AppModel::applySettings,
// and every change of the applied settings, from here or elsewhere (a pause from the tray), that leaves them
// different from the draft replaces the draft.
//
// The extra instruction is applied when typing pauses for `typingPause` or the field is left, not per
// keystroke, and the applied settings coming back never overwrite the field while it is being edited:
// applying saves the settings, sends a usage signal, rewrites the autostart entry and saves the journal, and
// an older apply finishing after a newer keystroke would otherwise put its older text back under the cursor.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    // Opens a link and says whether the desktop had a program for it.
    using OpenLink = std::function<bool(const QUrl&)>;

    static constexpr std::chrono::milliseconds typingPause{700};
    static constexpr int width = 480;
    static constexpr int formMinimumHeight = 520;

    // `scheduler` times the typing pause; `openLink` opens the footer's links (the desktop's browser or file
    // viewer in the program).
    SettingsView(AppModel& model, Scheduler& scheduler, MakerLinks links, OpenLink openLink,
                 QWidget* parent = nullptr);
    ~SettingsView() override;

    // The root view for the settings window's presenter (WindowPresenter::makeSettings): over the model, its
    // scheduler, this program's links and the desktop's URL opener.
    static std::function<QWidget*()> rootViewFactory(AppModel& model);

    const Settings& draft() const { return m_draft; }
    // The draft with each template that does not parse replaced by the applied one.
    Settings normalisedDraft(const Settings& draft) const;
    bool isAskingAboutDates() const { return m_dateQuestion != nullptr; }
    QMessageBox* dateQuestion() const { return m_dateQuestion; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    QGroupBox* buildTemplatesSection();
    QGroupBox* buildHistorySection();
    QGroupBox* buildGeneralSection();
    QGroupBox* buildPrivacySection();
    QWidget* buildFooter();

    void seedDraft();
    void modelSettingsChanged();
    // Called after every edit of the draft: applies it when it normalises to other settings than the applied.
    void draftChanged();
    void instructionEdited(const QString& text);
    void instructionFinished();
    void cancelTypingPause();
    void askAboutDates();

    // Puts the draft into the controls; the instruction field is left alone while it is being edited.
    void renderDraft();
    // The rows that follow the draft at once: the sort note, the history warning, Remove download.
    void renderDraftFollowers();
    void renderTexts();
    void renderLoginItemNotice();
    void renderModelState();
    void retryDownload();
    void removeDownload();
    void closeWindow();

    AppModel& m_model;
    Scheduler& m_scheduler;
    const MakerLinks m_links;
    const OpenLink m_openLink;

    Settings m_draft = Settings::withLanguage("en");
    // What this window last applied: while the model is still applying, it stands for the model's settings.
    Settings m_sent = Settings::withLanguage("en");
    std::string m_language; // the applied language the texts are shown in
    Scheduler::Token m_typingTimer = 0;
    QPointer<QMessageBox> m_dateQuestion;

    // Section titles and labels, renamed when the applied language changes.
    QGroupBox* m_templatesBox = nullptr;
    QGroupBox* m_historyBox = nullptr;
    QGroupBox* m_generalBox = nullptr;
    QGroupBox* m_privacyBox = nullptr;
    QLabel* m_explanation = nullptr;
    TemplateChipField* m_template = nullptr;
    TemplateChipField* m_receiptTemplate = nullptr;
    TemplateChipField* m_photoTemplate = nullptr;
    QLabel* m_instructionLabel = nullptr;
    QLineEdit* m_instruction = nullptr;
    QLabel* m_dateStyleLabel = nullptr;
    QComboBox* m_dateStyle = nullptr;
    QLabel* m_sortNote = nullptr;
    QLabel* m_confidenceLabel = nullptr;
    QComboBox* m_confidence = nullptr;
    QLabel* m_historyLabel = nullptr;
    QComboBox* m_history = nullptr;
    QLabel* m_historyWarning = nullptr;
    QCheckBox* m_menuBar = nullptr;
    QLabel* m_menuBarCaption = nullptr;
    QCheckBox* m_launchAtLogin = nullptr;
    QLabel* m_loginNotice = nullptr;
    QCheckBox* m_battery = nullptr;
    QLabel* m_languageLabel = nullptr;
    QComboBox* m_languagePicker = nullptr;
    QCheckBox* m_telemetry = nullptr;
    QLabel* m_telemetryCaption = nullptr;
    QCheckBox* m_photos = nullptr;
    QLabel* m_photosCaption = nullptr;
    QLabel* m_downloadLine = nullptr;
    QWidget* m_failureLine = nullptr;
    QLabel* m_failureText = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_privacyLink = nullptr;
    QPushButton* m_termsLink = nullptr;
    QLabel* m_linkNotOpened = nullptr;
    QLabel* m_version = nullptr;
    QPushButton* m_done = nullptr;
};

} // namespace orrinel
