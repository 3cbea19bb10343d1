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
        AppModel::Environment environment{{"ORRINEL_NO_FOLDERS", "1"}, {"ORRINEL_LANGUAGE", language}};
        if (firstRun) {
            environment["ORRINEL_FIRST_RUN"] = "1";
        }
        model = AppModel::makeUITest(environment);
        bool started = false;
        model->start([&] { started = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return started; }, 20000));
        presenter = std::make_unique<FirstRunPresenter>(*model, std::move(links),
                                                        [this](const QUrl& url) { opened.push_back(url); });
    }

    void apply(const Settings& settings) {
        bool done = false;
        model->applySettings(settings, [&] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    }

    void present() {
        presenter->presentIfNeeded();
        if (QWidget* window = presenter->window()) {
            QApplication::setActiveWindow(window);
        }
        QTest::qWait(50);
    }

    template <class T = QWidget> T* find(const char* name) const {
        return presenter->window() ? presenter->window()->findChild<T*>(name) : nullptr;
    }

    std::unique_ptr<AppModel> model;
    std::unique_ptr<FirstRunPresenter> presenter;
    std::vector<QUrl> opened;
};

TEST(FirstRunWindow, OpensOnceAndNotWhenSeen) {
    {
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
    EXPECT_EQ(window->size(), QSize(440, 380));
    EXPECT_TRUE(window->isVisible());
    rig.present();
    EXPECT_EQ(rig.presenter->window(), window);
    EXPECT_EQ(QApplication::topLevelWidgets().count(window), 1);
}

TEST(FirstRunWindow, SeedsItsChoicesFromTheSettingsExceptPhotos) {
    FirstRunRig rig;
    Settings settings = rig.model->settings();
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
    before.templateText = "{date} {sender}";
    before.language = "de";
    before.describesPhotos = false;
    before.automaticUpdates = false;
    rig.apply(before);
    rig.present();
    rig.find<QCheckBox>("first-run-telemetry")->click(); // on -> off
    QTest::keyClick(rig.find<QCheckBox>("first-run-telemetry"), Qt::Key_Return);
    // Dismissed once the settings are applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.presenter->window() == nullptr; }, 10000));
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
    QTest::qWait(200);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(rig.model->settings(), before);
    rig.present();
    EXPECT_EQ(rig.presenter->window(), window);
    EXPECT_FALSE(window->isVisible());
}

TEST(FirstRunWindow, TextsFollowTheLanguageAndLinksOpen) {
    for (const std::string language : {"en", "de", "fr", "fr-CA", "DE"}) {
        SCOPED_TRACE(language);
        FirstRunRig rig(language);
        rig.present();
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

TEST(FirstRunWindow, WithoutASiteTheLinksOpenTheShippedStatementAndLicence) {
    const std::filesystem::path shared = MakerLinks::sharedDataFolder();
    FirstRunRig rig("en", true, MakerLinks::resolve(std::nullopt, shared));
    rig.present();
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

TEST(FirstRunWindow, Screenshots) {
    for (const std::string language : {"en", "de", "fr"}) {
        SCOPED_TRACE(language);
        FirstRunRig rig(language);
        rig.present();
        rig.find<QCheckBox>("first-run-photo-descriptions")->click();
        QTest::qWait(50);
        const auto file = testing::screenshotFolder() / ("first-run-" + language + ".png");
        EXPECT_TRUE(rig.presenter->window()->grab().save(qs(file.string())));
        // Everything fits the window: the button's bottom lies inside it.
        QWidget* accept = rig.find("first-run-accept");
        const QPoint bottom = accept->mapTo(rig.presenter->window(), QPoint(0, accept->height()));
        EXPECT_LE(bottom.y(), rig.presenter->window()->height());
    }
}

} // namespace
} // namespace orrinel
