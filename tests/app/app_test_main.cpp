// The Qt layer's tests run inside one QApplication. The same program also
// serves as the child process of the safe-save tests: with APP_TEST_CHILD set
// it runs that child's job instead of the tests.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/app/save_child.h"

int main(int argc, char **argv) {
    // None of these tests needs a window system: without one they cannot
    // fail for want of a display connection or lose the activation to the
    // windows of tests running beside them. The save child inherits it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsSet("APP_TEST_CHILD")) return runSaveChild();
    // Settings of their own: the tests run as parallel processes, and one
    // process's remembered folders must not reach another's checks.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
