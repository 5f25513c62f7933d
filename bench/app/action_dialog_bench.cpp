// The action dialog's cost of opening: one tool chooser with its tool icons
// (goal 2 ms), and the whole dialog over a toggle script of 50 select_tool
// rows, 100 tool choosers in all (goal 150 ms). Offscreen platform; the
// resources are those copied beside the programs.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/application.h"
#include "app/document.h"
#include "panels/action_dialog.h"
#include "panels/action_editors.h"
#include "core/document/tool_table.h"

namespace {

QString toggleOfSelectTools(int rows) {
    QStringList commands;
    for (int i = 0; i < rows; ++i) commands << QStringLiteral("select_tool(segment_tool,1)");
    const QString list = commands.join(QLatin1Char(';'));
    return QStringLiteral("onDown(%1);onUp(%1);").arg(list);
}

// A picture for every tool of the tool chooser, as the tool bars will have
// them (16-pixel PNGs in the icon table), so that the chooser decodes real
// icons: the first chooser decodes them, the later ones reuse them.
void loadToolIcons(Application &application) {
    const ToolbarLayout *tools = get_default_tools_layout();
    QImage picture(16, 16, QImage::Format_ARGB32);
    QString entries;
    for (int group = 0; group < get_toolbar_group_count(tools); ++group) {
        for (int entry = 0; entry < get_toolbar_group_size(tools, group); ++entry) {
            const char *name = get_toolbar_entry_name(tools, group, entry);
            if (!name || !qstrcmp(name, "-")) continue;
            picture.fill(QColor::fromHsv((group * 37 + entry * 11) % 360, 200, 200));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            entries += QStringLiteral("<id>%1</id><value encoding=\"base64\">%2</value>")
                           .arg(QLatin1String(name), QString::fromLatin1(png.toBase64()));
        }
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("icons.xml"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources><bitmap>") + entries +
                QStringLiteral("</bitmap></resources>")).toUtf8());
    file.close();
    application.loadIcons(path);
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void BM_ToolEditorWithIcons(benchmark::State &state) {
    Document document(0, nullptr);
    QWidget host;
    int items = 0, icons = 0;
    QElapsedTimer first;
    first.start();
    delete new ToolEditor(&document, &host);
    state.counters["first_ms"] = first.nsecsElapsed() / 1e6;
    for (auto _ : state) {
        auto *editor = new ToolEditor(&document, &host);
        items = editor->comboBox()->count();
        state.PauseTiming();
        icons = 0;
        for (int i = 0; i < items; ++i) icons += !editor->comboBox()->itemIcon(i).isNull();
        state.ResumeTiming();
        delete editor;
    }
    state.counters["tools"] = items;
    state.counters["with_icon"] = icons;
}
BENCHMARK(BM_ToolEditorWithIcons)->Unit(benchmark::kMillisecond);

void BM_DialogOverFiftySelectToolRows(benchmark::State &state) {
    Document document(0, nullptr);
    QWidget window;
    ActionSet set(ACTION_TOGGLE, toggleOfSelectTools(50));
    for (auto _ : state) {
        auto *dialog = new ActionDialog(&document, 0, &set, true, &window);
        benchmark::DoNotOptimize(dialog);
        delete dialog;
    }
}
BENCHMARK(BM_DialogOverFiftySelectToolRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QLatin1String("/config")).toLocal8Bit());
    const QString runtime = home.path() + QLatin1String("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const QString resources = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + QLatin1String("/resources");
    Application application(argc, argv, CREATOR_EDITION, resources);
    loadToolIcons(application);
    // The model's trace of every link update is not what is measured.
    qInstallMessageHandler(quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
