// The creator's menus as a reader meets them, in English and in French: each
// menu gives each accelerator letter once, and no entry shows a text key.
#include <gtest/gtest.h>

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/application.h"
#include "app/application/application_fixture.h"
#include "app/main_window.h"

namespace {
Application *app() { return Application::instance(); }

// The letter after the first single "&", lower-cased; none without one.
QChar acceleratorOf(const QString &text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

// Checks one menu (or the menu bar) and then each of its sub-menus.
void checkMenu(const QString &where, const QList<QAction *> &actions) {
    QMap<QChar, QString> taken;
    for (QAction *action : actions) {
        if (action->isSeparator()) continue;
        const QString text = action->text();
        EXPECT_FALSE(text.isEmpty()) << where.toStdString();
        EXPECT_FALSE(text.contains(QLatin1Char('_'))) << where.toStdString() << ": " << text.toStdString();
        const QChar letter = acceleratorOf(text);
        if (!letter.isNull()) {
            EXPECT_FALSE(taken.contains(letter))
                << where.toStdString() << ": \"" << text.toStdString() << "\" and \""
                << taken.value(letter).toStdString() << "\" share " << QString(letter).toStdString();
            taken.insert(letter, text);
        }
        if (action->menu()) checkMenu(where + QLatin1String(" > ") + text, action->menu()->actions());
    }
}
// Opens the window's Edit menu and keeps a picture of the screen in the build
// folder's screenshots/ for people to read.
void showOpenMenu(MainWindow *window, const QString &name) {
    window->resize(900, 600);
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    QMenu *menu = window->menuBar()->actions().value(1)->menu();
    ASSERT_NE(menu, nullptr);
    const QRect item = window->menuBar()->actionGeometry(window->menuBar()->actions().value(1));
    menu->popup(window->menuBar()->mapToGlobal(item.bottomLeft()));
    (void)QTest::qWaitForWindowExposed(menu);
    for (int i = 0; i < 5; ++i) QTest::qWait(20);
    QDir().mkpath(QLatin1String(APP_PROGRAM_DIR "/../screenshots"));
    const QRect area = window->frameGeometry().united(menu->frameGeometry());
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                       QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                       QLatin1String(APP_PROGRAM_DIR "/../screenshots/") + name});
    menu->hide();
    window->hide();
}
}  // namespace

TEST(MenuTexts, EachMenuGivesEachAcceleratorOnceInBothLanguages) {
    QTemporaryDir folder;
    const QString settings = folder.path() + QLatin1String("/settings.ini");
    for (const char *language : {"en_US", "fr_FR"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(writeTextFile(settings, QByteArray("language=") + language + "\n"));
        app()->loadSettings(settings);
        app()->loadResources();
        MainWindow window(0, QString());
        ASSERT_GE(window.menuBar()->actions().size(), 6);
        checkMenu(QStringLiteral("menu bar"), window.menuBar()->actions());
        if (QByteArray(language) == "fr_FR") showOpenMenu(&window, QStringLiteral("menu-fr.png"));
    }
    app()->loadSettings(app()->resourcesPath() + QLatin1String("/default_settings.ini"));
    app()->loadResources();
}
