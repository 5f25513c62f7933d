// The test program of the application shell: one Application for the whole
// run, made with a private configuration and runtime folder, so that no test
// reads or writes the user's own settings or reaches a running program.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/application.h"
#include "app/application_services.h"
#include "app/application/application_fixture.h"

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QLatin1String("/config")).toLocal8Bit());
    const QString runtime = home.path() + QLatin1String("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    Application application(argc, argv, CREATOR_EDITION, QLatin1String(PROGRAM_DIR "/resources"));
    // A document's boxes answer with their default button: no test waits for
    // a user. Tests that look at a box open their own.
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    return RUN_ALL_TESTS();
}
