/*
 * Drives a tray icon through its model and checks visibility, picture and clicks after each
 * change. The assertions follow the setters directly, without running the event loop, so the icon
 * has to update within the call.
 */
#include "app/shell/TrayIcon.h"

#include "support/QtApplication.h"
#include "support/ShellRig.h"

#include <QImage>
#include <gtest/gtest.h>

namespace orrinel {
namespace {

using namespace orrinel::testing;

QImage pictureOf(TrayIcon& tray) {
    return tray.icon().icon().pixmap(QSize(32, 32)).toImage();
}

TEST(TrayIcon, FollowsTheSettingAndShowsTheWorkingDotOnlyWhileWorking) {
    ShellRig rig;
    AppModel& model = rig.make();
    std::vector<QRect> clicks;
    TrayIcon tray(model, [&](const QRect& geometry) { clicks.push_back(geometry); });
    EXPECT_TRUE(tray.icon().isVisible());
    EXPECT_EQ(tray.icon().toolTip(), "Orrinel");

    // Taken before work starts, this picture is the reference that the last one must match again.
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

    Q_EMIT tray.icon().activated(QSystemTrayIcon::Trigger);
    // A Context activation must not reach the click callback, so two signals leave one recorded
    // click.
    Q_EMIT tray.icon().activated(QSystemTrayIcon::Context);
    EXPECT_EQ(clicks.size(), 1u);
}

} // namespace
} // namespace orrinel
