// The one main of every test program: the program's application object on
// the offscreen platform, so windows, painting and input work without a
// display, and events are delivered as the program delivers them.

#include "platform/DispatchGuard.h"
#include "platform/GuardedApplication.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings written by tests go to a scratch location, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    CGuardedApplication app(argc, argv);
    QApplication::setOrganizationName("Quorvelin");
    QApplication::setApplicationName("SolvaneTests");
    ::testing::InitGoogleTest(&argc, argv);
    // A handler that throws where a test does not expect it fails that test
    // (tests that expect it put their own in place) rather than showing a
    // message box no one answers.
    SetDispatchFailureHandler([](DispatchKind, const QString& text) {
        ADD_FAILURE() << "a handler failed: " << text.toStdString();
    });
    return RUN_ALL_TESTS();
}
