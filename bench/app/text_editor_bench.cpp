// One keystroke in a text zone of 1,000 characters edited in place, to its
// painted frame (goal 33 ms): the key reaches the editor, which lays the text
// out again and reports its size, then the editor and the page view paint.
// Needs a display with OpenGL (xcb under Xvfb).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGLFormat>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QWindow>

#include "app/document.h"
#include "core/base/core_memory.h"
#include "core/objects/rich_text.h"
#include "view/figure_text_edit.h"
#include "view/graphic_view.h"
#include "view/text_editor_table.h"

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray thousandCharacters() {
    QByteArray words;
    while (words.size() < 1000) words += "lorem ipsum dolor sit amet ";
    words.truncate(1000);
    return "<FONT face=\"Arial\" size=\"18\">" + words + "</FONT>";
}

void BM_KeystrokeInZoneToPaintedFrame(benchmark::State &state) {
    Document document(0, nullptr);
    QGLFormat format(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::AlphaChannel);
    GraphicView view(&document, format, nullptr);
    view.resize(1000, 700);
    view.show();
    QElapsedTimer waited;
    waited.start();
    while (!(view.windowHandle() && view.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!view.windowHandle() || !view.windowHandle()->isExposed()) {
        state.SkipWithError("no window");
        return;
    }
    TextEditorTable *table = view.textEditorTable();
    RichText *text = create_rich_text();
    parse_rich_text_markup(text, thousandCharacters().constData());
    text->context = static_cast<RichTextContext *>(alloc_zeroed_block(sizeof(RichTextContext)));
    text->context->text_zone = 1;
    text->context->box_width = 500;
    text->context->box_height = 0;
    const TextEditorRect box = {60, 60, 500, 300};
    beginTextEdit(&table->callbacks, text, &box, nullptr);
    FigureTextEdit *editor = view.textEditor();
    QTextCursor end = editor->textCursor();
    end.movePosition(QTextCursor::End);
    editor->innerEditor()->setTextCursor(end);
    view.updateGL();
    bool typed = false;
    for (auto _ : state) {
        // A letter, then its erasure: the text stays 1,000 characters long.
        const int key = typed ? Qt::Key_Backspace : Qt::Key_A;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed ? QString() : QStringLiteral("a"));
        QCoreApplication::sendEvent(editor, &press);
        editor->repaint();
        view.updateGL();
        typed = !typed;
    }
    closeTextEditor(&table->callbacks);
    free_rich_text(text);
}
BENCHMARK(BM_KeystrokeInZoneToPaintedFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    qInstallMessageHandler(quiet);
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
