#include "app/shell/SignalNotifier.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace orrinel {
namespace {

TEST(SignalNotifierTest, ATerminationSignalEndsTheEventLoopNormallyInsteadOfTheProcess) {
    auto notifier = SignalNotifier::install(SIGTERM);
    ASSERT_TRUE(notifier.hasValue()) << notifier.error().message();
    int delivered = 0;
    QObject::connect(notifier->get(), &SignalNotifier::delivered, [&delivered] {
        ++delivered;
        QCoreApplication::exit(7);
    });
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    // The safety timer ends the loop with another code, so a signal never seen fails instead of hanging.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_EQ(delivered, 1);
}

TEST(SignalNotifierTest, ASecondNotifierForTheSameSignalIsRefused) {
    auto first = SignalNotifier::install(SIGUSR1);
    ASSERT_TRUE(first.hasValue());
    EXPECT_FALSE(SignalNotifier::install(SIGUSR1).hasValue());
}

} // namespace
} // namespace orrinel
