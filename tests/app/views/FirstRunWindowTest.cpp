/*
 * Runs the first-run window against a real AppModel in its UI-test mode. FirstRunRig starts the
 * model, waits for it and puts a FirstRunPresenter on top whose link opener records addresses
 * instead of opening them. A test changes settings with apply() if it needs to, calls present(),
 * works the widgets by object name and then reads the settings, the recorded links or the window's
 * geometry. Starting the model and storing settings finish through callbacks, so the tests keep
 * the event loop turning while they wait.
 */
#include "app/views/FirstRunWindow.h"

#include "app/shell/AppModel.h"
#include "core/model/Strings.h"
#include "tests/app/views/support/QtApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {
namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The application as the UI-test mode composes it on a first run, started, with the first-run presenter.
struct FirstRunRig {
    explicit FirstRunRig(std::string language = "en", bool firstRun = true,
                         MakerLinks links = MakerLinks{QUrl("https://example.org/privacy/"),
                                                       QUrl("https://example.org/terms/")}) {
        // The environment is the way in for the test's choices. Without ORRINEL_FIRST_RUN the
        // model starts with the notice already marked as seen, which OpensOnceAndNotWhenSeen
        // relies on.
        AppModel::Environment environment{{"ORRINEL_NO_FOLDERS", "1"}, {"ORRINEL_LANGUAGE", language}};
        if (firstRun) {
            environment["ORRINEL_FIRST_RUN"] = "1";
        }
        model = AppModel::makeUITest(environment);
        bool started = false;
        model->start([&] { started = true; });
        // EXPECT is used because an ASSERT returns from the function, which GoogleTest does not
        // allow in a constructor. qWaitFor processes events while it waits, so the start callback
        // can arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return started; }, 20000));
        // The opener's return value tells the presenter whether a program took the link. The
        // address is recorded either way. The lambda captures `this`, so a rig must stay where it
        // was constructed.
        presenter = std::make_unique<FirstRunPresenter>(*model, std::move(links), [this](const QUrl& url) {
            opened.push_back(url);
            return opens;
        });
    }

    // Returns after the settings have been applied, or records a failure after 10 seconds. Tests
    // call it before present(), so the window is built from the changed settings.
    void apply(const Settings& settings) {
        bool done = false;
        model->applySettings(settings, [&] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    }

    // May leave no window, when the notice was seen before, so the pointer is checked before
    // activating. The 50 ms let show and layout events run before a test looks at sizes or
    // visibility.
    void present() {
        presenter->presentIfNeeded();
        if (QWidget* window = presenter->window()) {
            QApplication::setActiveWindow(window);
        }
        QTest::qWait(50);
    }

    // Gives null both when there is no window and when it has no such child of type T. The default
    // T suits checks that need no more than a QWidget.
    template <class T = QWidget> T* find(const char* name) const {
        return presenter->window() ? presenter->window()->findChild<T*>(name) : nullptr;
    }

    // Members are destroyed in reverse order. The presenter was given a reference to the model, so
    // the model is declared first and outlives it.
    std::unique_ptr<AppModel> model;
    std::unique_ptr<FirstRunPresenter> presenter;
    std::vector<QUrl> opened;
    bool opens = true; // false: the desktop has no program for the links
};

TEST(FirstRunWindow, OpensOnceAndNotWhenSeen) {
    {
        // The block destroys this rig before the one for a real first run is built.
        FirstRunRig rig("en", false);
        ASSERT_TRUE(rig.model->settings().hasSeenFirstRunNotice);
        rig.present();
        EXPECT_EQ(rig.presenter->window(), nullptr);
    }
    FirstRunRig rig;
    ASSERT_FALSE(rig.model->settings().hasSeenFirstRunNotice);
    rig.present();
    QWidget* window = rig.presenter->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "first-run");
    EXPECT_EQ(window->windowTitle(), "Orrinel");
    // As wide as designed; as tall as its words (FitsItsWordsWithNoGapInEveryLanguage).
    EXPECT_EQ(window->width(), 440);
    EXPECT_TRUE(window->isVisible());
    // A second call while the window is open must keep the same window, not build another.
    rig.present();
    EXPECT_EQ(rig.presenter->window(), window);
    EXPECT_EQ(QApplication::topLevelWidgets().count(window), 1);
}

TEST(FirstRunWindow, SeedsItsChoicesFromTheSettingsExceptPhotos) {
    FirstRunRig rig;
    Settings settings = rig.model->settings();
    // Telemetry off must show as an unchecked box. The photo answer is the exception: it is stored
    // as false here, yet its box starts checked, and the warning appears once the user unchecks
    // it.
    settings.telemetryEnabled = false;
    settings.automaticUpdates = true;
    settings.describesPhotos = false;
    rig.apply(settings);
    rig.present();
    EXPECT_FALSE(rig.find<QCheckBox>("first-run-telemetry")->isChecked());
    EXPECT_TRUE(rig.find<QCheckBox>("first-run-photo-descriptions")->isChecked());
    EXPECT_FALSE(rig.find("first-run-photo-warning")->isVisible());
    // No updater on Linux: the update question is not asked.
    EXPECT_EQ(rig.find("first-run-updates"), nullptr);

    rig.find<QCheckBox>("first-run-photo-descriptions")->click();
    EXPECT_TRUE(rig.find("first-run-photo-warning")->isVisible());
    EXPECT_EQ(rig.find<QLabel>("first-run-photo-warning")->text(), qs(Strings::withoutPhotoModel("en")));
    rig.find<QCheckBox>("first-run-photo-descriptions")->click();
    EXPECT_FALSE(rig.find("first-run-photo-warning")->isVisible());
}

TEST(FirstRunWindow, ReturnStoresExactlyTheAnswersAndSeen) {
    FirstRunRig rig;
    Settings before = rig.model->settings();
    // Template and language are not asked about in the window. Giving them unusual values shows
    // that accepting changes the answered fields and keeps the others.
    before.templateText = "{date} {sender}";
    before.language = "de";
    before.describesPhotos = false;
    before.automaticUpdates = false;
    rig.apply(before);
    rig.present();
    rig.find<QCheckBox>("first-run-telemetry")->click(); // on -> off
    // The key goes to a checkbox, not to the button, so Return must accept from there as well.
    QTest::keyClick(rig.find<QCheckBox>("first-run-telemetry"), Qt::Key_Return);
    // Dismissed once the settings are applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.presenter->window() == nullptr; }, 10000));
    // Starting from `before` makes the final comparison cover the fields that should not have
    // changed.
    Settings expected = before;
    expected.telemetryEnabled = false;
    expected.describesPhotos = true; // asked on
    expected.automaticUpdates = false;
    expected.hasSeenFirstRunNotice = true;
    EXPECT_EQ(rig.model->settings(), expected);
    // Seen: no later call opens it again.
    rig.present();
    EXPECT_EQ(rig.presenter->window(), nullptr);
}

TEST(FirstRunWindow, ClosingStoresNothingAndOpensNoSecondWindow) {
    FirstRunRig rig;
    const Settings before = rig.model->settings();
    rig.present();
    QWidget* window = rig.presenter->window();
    ASSERT_NE(window, nullptr);
    rig.find<QCheckBox>("first-run-telemetry")->click();
    window->close();
    // Storing is asynchronous, so a wrong store would not show at once. The pause gives it time to
    // appear before the settings are compared.
    QTest::qWait(200);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(rig.model->settings(), before);
    // The settings still say the notice is unseen, so they are not what prevents a second opening.
    // The presenter keeps the closed window, and a further call neither replaces it nor shows it
    // again.
    rig.present();
    EXPECT_EQ(rig.presenter->window(), window);
    EXPECT_FALSE(window->isVisible());
}

TEST(FirstRunWindow, TextsFollowTheLanguageAndLinksOpen) {
    for (const std::string language : {"en", "de", "fr", "fr-CA", "DE"}) {
        SCOPED_TRACE(language);
        FirstRunRig rig(language);
        rig.present();
        // Just the exact codes "de" and "fr" select a translation; "fr-CA" and "DE" must show
        // English.
        const std::string shown = language == "de" || language == "fr" ? language : "en";
        EXPECT_EQ(rig.find<QLabel>("first-run-title")->text(), qs(Strings::welcome(shown)));
        EXPECT_EQ(rig.find<QCheckBox>("first-run-telemetry")->text(), qs(Strings::sendUsageCounts(shown)));
        EXPECT_EQ(rig.find<QPushButton>("first-run-accept")->text(), qs(Strings::getStarted(shown)));
        EXPECT_EQ(rig.find<QPushButton>("first-run-privacy-link")->text(), qs(Strings::privacy(shown)));
        EXPECT_EQ(rig.find<QPushButton>("first-run-terms-link")->text(), qs(Strings::terms(shown)));
        rig.find<QPushButton>("first-run-terms-link")->click();
        EXPECT_EQ(rig.opened, std::vector<QUrl>{QUrl("https://example.org/terms/")});
    }
}

// A link that no program on the desktop opens: a line under the links says so in the window's language, the
// window grows to show it whole, and a link that opens takes it away.
TEST(FirstRunWindow, ALinkNoProgramOpensIsSaidUnderTheLinks) {
    for (const std::string language : {"en", "de", "fr"}) {
        SCOPED_TRACE(language);
        FirstRunRig rig(language);
        rig.present();
        QWidget* window = rig.presenter->window();
        ASSERT_TRUE(window);
        auto* line = rig.find<QLabel>("first-run-link-not-opened");
        ASSERT_TRUE(line);
        EXPECT_FALSE(line->isVisible());
        // Taken before the line appears, so the test can require growth now and a return to
        // exactly this height later.
        const int height = window->height();
        rig.opens = false;
        rig.find<QPushButton>("first-run-privacy-link")->click();
        QTest::qWait(50);
        ASSERT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(), qs(Strings::linkCouldNotBeOpened(language)));
        EXPECT_GT(window->height(), height);
        // Maps the lower edge of the line into window coordinates; at or above the window's height
        // means the line is not cut off.
        EXPECT_LE(line->mapTo(window, QPoint(0, line->height())).y(), window->height());
        EXPECT_TRUE(window->grab().save(
            qs((testing::screenshotFolder() / ("first-run-link-not-opened-" + language + ".png")).string())));
        rig.opens = true;
        // It is the other link that opens this time, so the line must go away on any success, not
        // just on a retry of the failed link.
        rig.find<QPushButton>("first-run-terms-link")->click();
        QTest::qWait(50);
        EXPECT_FALSE(line->isVisible());
        EXPECT_EQ(window->height(), height);
    }
}

TEST(FirstRunWindow, WithoutASiteTheLinksOpenTheShippedStatementAndLicence) {
    const std::filesystem::path shared = MakerLinks::sharedDataFolder();
    FirstRunRig rig("en", true, MakerLinks::resolve(std::nullopt, shared));
    rig.present();
    // The click order, privacy then terms, is the order expected in `rig.opened` below.
    for (const char* link : {"first-run-privacy-link", "first-run-terms-link"}) {
        auto* button = rig.find<QPushButton>(link);
        ASSERT_TRUE(button) << link;
        EXPECT_TRUE(button->isVisible()) << link;
        button->click();
    }
    const auto file = [&](std::string_view name) {
        return QUrl::fromLocalFile(QString::fromStdString((shared / name).string()));
    };
    EXPECT_EQ(rig.opened,
              (std::vector<QUrl>{file(MakerLinks::privacyFileName), file(MakerLinks::licenceFileName)}));
}

// The window is as tall as its words in each language, with and without the photo warning: "Get started"
// sits the view's margin above the bottom edge (no gap below it, nothing cut off), and the warning, while
// it shows, sits above the button.
TEST(FirstRunWindow, FitsItsWordsWithNoGapInEveryLanguage) {
    constexpr int margin = 18;
    for (const std::string language : {"en", "de", "fr"}) {
        FirstRunRig rig(language);
        rig.present();
        QWidget* window = rig.presenter->window();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->width(), FirstRunWindow::width);
        for (const bool photos : {true, false}) {
            SCOPED_TRACE(language + (photos ? ", photos on" : ", photos off"));
            auto* box = rig.find<QCheckBox>("first-run-photo-descriptions");
            // The box starts checked, so the first pass leaves it alone and the second clicks it
            // once. Comparing first keeps the loop independent of that start.
            if (box->isChecked() != photos) {
                box->click();
            }
            QTest::qWait(50);
            QWidget* accept = rig.find("first-run-accept");
            const int bottom = accept->mapTo(window, QPoint(0, accept->height())).y();
            // The gap below the button may be 16 to 20 pixels, which allows for small differences
            // in rounding and style.
            EXPECT_NEAR(window->height() - bottom, margin, 2) << "window " << window->height();
            QWidget* warning = rig.find("first-run-photo-warning");
            EXPECT_EQ(warning->isVisible(), !photos);
            if (!photos) {
                EXPECT_LE(warning->mapTo(window, QPoint(0, warning->height())).y(),
                          accept->mapTo(window, QPoint(0, 0)).y());
            }
            const auto file = testing::screenshotFolder() /
                              ("first-run-" + language + (photos ? "" : "-without-photos") + ".png");
            EXPECT_TRUE(window->grab().save(qs(file.string())));
        }
    }
}

} // namespace
} // namespace orrinel
