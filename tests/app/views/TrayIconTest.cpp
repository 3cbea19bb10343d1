#include "app/views/TrayIcon.h"

#include "app/shell/AppModel.h"
#include "tests/support/QtTestApplication.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orrinel {
namespace {

QImage pictureOf(TrayIcon& tray) {
    return tray.icon().icon().pixmap(QSize(32, 32)).toImage();
}

TEST(TrayIcon, FollowsTheSettingAndShowsTheWorkingDotOnlyWhileWorking) {
    // The harness's model, not started: the test alone moves its working state and settings.
    const std::unique_ptr<AppModel> made = AppModel::makeUITest({{"ORRINEL_SCENARIO", "still-writing"}});
    AppModel& model = *made;
    std::vector<QRect> clicks;
    TrayIcon tray(model, [&](const QRect& geometry) { clicks.push_back(geometry); });
    EXPECT_TRUE(tray.icon().isVisible());
    EXPECT_EQ(tray.icon().toolTip(), "Orrinel");

    const QImage idle = pictureOf(tray);
    model.setIsWorking(true);
    const QImage working = pictureOf(tray);
    EXPECT_NE(idle, working);
    model.setIsWorking(false);
    EXPECT_EQ(pictureOf(tray), idle);

    model.changeSettings([](Settings& s) { s.showsMenuBarIcon = false; });
    EXPECT_FALSE(tray.icon().isVisible());
    model.changeSettings([](Settings& s) { s.showsMenuBarIcon = true; });
    EXPECT_TRUE(tray.icon().isVisible());
}

// A left and a right click open the popover alike (some panels deliver only the right one); the second half
// of a double click and a middle click open nothing, or a double click would close what its first click
// opened.
TEST(TrayIcon, ALeftOrRightClickOpensThePopover) {
    const std::unique_ptr<AppModel> made = AppModel::makeUITest({{"ORRINEL_SCENARIO", "still-writing"}});
    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        const char* name;
        bool opens;
    };
    for (const Case& c :
         {Case{QSystemTrayIcon::Trigger, "left", true}, Case{QSystemTrayIcon::Context, "right", true},
          Case{QSystemTrayIcon::DoubleClick, "double", false},
          Case{QSystemTrayIcon::MiddleClick, "middle", false}}) {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        TrayIcon tray(*made, [&](const QRect&) { ++clicks; });
        Q_EMIT tray.icon().activated(c.reason);
        EXPECT_EQ(clicks, c.opens ? 1 : 0);
    }
}

} // namespace
} // namespace orrinel
