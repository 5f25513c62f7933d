// The test program of the application shell: one Application for the whole
// run, made with a private configuration and runtime folder, so that no test
// reads or writes the user's own settings or reaches a running program.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/application.h"
#include "app/application_services.h"
#include "app/application/application_fixture.h"
#include "app/collection_prompts.h"
#include "panels/action_editors.h"
#include "panels/media_prompts.h"

namespace {

// A document's boxes answer with their default button: no test waits for a
// user. Tests that look at a box open their own.
QMessageBox::StandardButton answerDefault(QWidget *, QMessageBox::Icon, const QString &, QMessageBox::StandardButtons,
                                          QMessageBox::StandardButton defaultButton) {
    return defaultButton;
}

// Every test starts with the run's own answers, whatever the one before left:
// a test that replaces the prompts puts back the real boxes when it ends, and
// a real box would wait for a user in the next test that asks.
class PromptsReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override {
        DocumentPrompts::restoreDefaults();
        DocumentPrompts::ask = answerDefault;
        DocumentPrompts::detail.clear();
        CollectionPrompts::restoreDefaults();
        MediaPrompts::restoreDefaults();
        ActionEditorPrompts::restoreDefaults();
    }
};

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QLatin1String("/config")).toLocal8Bit());
    const QString runtime = home.path() + QLatin1String("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    Application application(argc, argv, CREATOR_EDITION, QLatin1String(PROGRAM_DIR "/resources"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new PromptsReset);
    return RUN_ALL_TESTS();
}
