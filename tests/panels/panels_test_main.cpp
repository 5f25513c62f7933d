// The panels' test program: one Application for the whole run (its style,
// translator and built-in pictures), with a private configuration and
// runtime folder, at 96 dpi as the texts were designed (Xvfb reports 100).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/application.h"
#include "app/application_services.h"

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_FONT_DPI", "96");
    qputenv("QTEST_QPA_MOUSE_HANDLING", "1");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QLatin1String("/config")).toLocal8Bit());
    const QString runtime = home.path() + QLatin1String("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    Application application(argc, argv, CREATOR_EDITION, QLatin1String(PROGRAM_DIR "/resources"));
    DocumentPrompts::ask = [](QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton defaultButton) { return defaultButton; };
    return RUN_ALL_TESTS();
}
