// The page view's action menu on an object, the dialogs it opens, the choose
// palette, the properties popup and printing of the current page.
#include "view/graphic_view_actions.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>
#include <QToolButton>

#include <cmath>

#include "ui_base/document_prompts.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/model/figure.h"
#include "core/model/text_editing.h"
#include "ui_base/action_parameters.h"
#include "ui_base/whole_file.h"
#include "ui_base/qcm_definition.h"
#include "ui_base/tool_window.h"
#include "view/graphic_view.h"
#include "view/view_document.h"

namespace {
// Object type checked in fillActionMenu: when the first listed object has it, the menu offers the
// question editor (if the object has a question set) instead of any script actions.
const int MCQ_CLASS = 81;
}

// ---------------------------------------------------------------------------
// Pure rules.

QPoint popupPosition(const QPoint &pointer, const QSize &size, const QRect &workArea) {
    // Worked example: pointer (1900, 500), popup 200×100, work area 0,0 1920×1080 (right() is
    // 1919, so right()+1 is 1920). Since 1900+200 passes 1920, x becomes 1700; 500+100 fits, so y
    // stays. The popup is only flipped to the other side of the pointer, never clamped.
    QPoint at = pointer;
    if (at.x() + size.width() > workArea.right() + 1) at.setX(at.x() - size.width());
    if (at.y() + size.height() > workArea.bottom() + 1) at.setY(at.y() - size.height());
    return at;
}

// Worked example: a 20×10 cm page at 254 dpi is 2000×1000 dots. On a 2400×3000 portrait area, s is
// max(0.83, 0.33), raised to 1. The target is (200, 0, 2000, 1000) and the picture 2362×1181. On a
// 1000×3000 area, s is 2, the target (0, 0, 1000, 500) and the picture 1181×590.
PrintLayout printLayout(double wcm, double hcm, int dpi, const QRect &pageRect, bool landscape) {
    PrintLayout layout;
    // NaN fails every comparison, so the finiteness test has to come first. A zero dpi or an empty
    // area would make the scale meaningless.
    if (!std::isfinite(wcm) || !std::isfinite(hcm) || wcm <= 0 || hcm <= 0 || dpi <= 0 || pageRect.isEmpty())
        return layout;
    double w = wcm * dpi / 2.54, h = hcm * dpi / 2.54;
    const double pw = pageRect.width(), ph = pageRect.height();
    double s = std::max(w / pw, h / ph);
    // A scale under 1 would enlarge the page; the page is kept at its printed size instead.
    if (s < 1) s = 1;
    w /= s;
    h /= s;
    // The picture is sized at 300 dots per inch, shrunk by the same scale as the target, whatever
    // the printer's own resolution.
    const double pixmapWidth = std::trunc(wcm * 300 / (2.54 * s));
    const double pixmapHeight = std::trunc(hcm * 300 / (2.54 * s));
    // The product is taken in double, so a huge page cannot overflow before it is compared with
    // MAX_PRINT_PIXELS (1 << 26, 67,108,864 pixels).
    if (pixmapWidth < 1 || pixmapHeight < 1 || pixmapWidth * pixmapHeight > MAX_PRINT_PIXELS) return layout;
    // Centred across; down the page, centred only in landscape, otherwise at the top.
    layout.target = QRect(int(std::trunc((pw - w) / 2)), landscape ? int(std::trunc((ph - h) / 2)) : 0,
                          int(std::trunc(w)), int(std::trunc(h)));
    // Truncation can still leave a zero-width or zero-height target. A fresh layout is returned so
    // that pixmapSize stays unset, as the header promises.
    if (layout.target.isEmpty()) return PrintLayout();
    layout.pixmapSize = QSize(int(pixmapWidth), int(pixmapHeight));
    layout.ok = true;
    return layout;
}

// A printer's PDF output writes its file as it goes and says nothing of a
// write that fails (a full disk): the file would be cut short, the old one
// lost, and the print taken for done. The PDF is made in memory with the
// printer's settings instead, then replaces the file whole, or not at all.
bool printToPdfFile(const QPrinter &printer, const QRect &target, const QPixmap &picture) {
    QBuffer pdf;
    if (!pdf.open(QIODevice::WriteOnly)) return false;
    {
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(printer.pdfVersion());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        writer.setResolution(printer.resolution());
        // An invalid page layout stops here, before the output file is touched.
        if (!writer.setPageLayout(printer.pageLayout())) return false;
        QPainter painter;
        if (!painter.begin(&writer)) return false;
        // The writer is given no colour mode, so grayscale printing is honoured by converting the
        // picture itself.
        if (printer.colorMode() == QPrinter::GrayScale)
            painter.drawImage(target, picture.toImage().convertToFormat(QImage::Format_Grayscale8));
        else
            painter.drawPixmap(target, picture);
        // A failed end returns false with the old file still in place, since nothing has been
        // written to disk yet.
        if (!painter.end()) return false;
    }
    return replaceFileWhole(printer.outputFileName(), pdf.data());
}

// ---------------------------------------------------------------------------
// The choose palette.

ChoosePalette::ChoosePalette(ViewDocument *document, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint), document(document) {
    // Each close deletes the palette, so every choice in onChooseAction builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("action_select_objects"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(6);
    auto *ok = new QToolButton(this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setIcon(QIcon(QStringLiteral(":/resources/bitmaps/ok.png")));
    ok->setToolTip(tr("action_select_objects_ok_tooltip"));
    auto *cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setIcon(QIcon(QStringLiteral(":/resources/bitmaps/cancel.png")));
    cancel->setToolTip(tr("action_select_objects_cancel_tooltip"));
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // Both buttons only change the document's tool. The palette itself closes through
    // onToolChanged once the tool is no longer a choose tool.
    connect(ok, &QToolButton::clicked, document, &ViewDocument::validChooseTool);
    connect(cancel, &QToolButton::clicked, document, &ViewDocument::setPointerTool);
    connect(document, &ViewDocument::toolsChanged, this, &ChoosePalette::onToolChanged);
}

void ChoosePalette::onToolChanged() {
    // Called on every tool change. Staying in choose mode keeps the palette open.
    if (!document->isChooseTool()) close();
}

// When onToolChanged closed the palette, the tool has already left choose mode, so setPointerTool
// is not called a second time.
void ChoosePalette::closeEvent(QCloseEvent *event) {
    // Closed by the user while still choosing: the choice is abandoned.
    if (document->isChooseTool()) document->setPointerTool();
    QWidget::closeEvent(event);
}

void ChoosePalette::enterEvent(QEvent *event) {
    // The palette takes the activation only while its parent's window is active, so hovering over
    // it does not pull focus away from some other window.
    if (!isModal() && parentWidget() && parentWidget()->window()->isActiveWindow()) {
        activateWindow();
        raise();
    }
    QWidget::enterEvent(event);
}

void ChoosePalette::leaveEvent(QEvent *event) {
    returnActivationOnLeave(this);
    QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------------------
// The action menu.

void GraphicView::createContextActions() {
    // Actions are parented to the view and reused by every menu; a menu only lists them and never
    // owns them.
    auto make = [this](const char *key, void (GraphicView::*slot)()) {
        auto *action = new QAction(key ? tr(key) : QString(), this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // The two execute actions get their text and event name per menu in fillActionMenu. Their
    // object name is the event that onExecuteAction runs.
    firstExecuteAction = make(nullptr, &GraphicView::onExecuteAction);
    secondExecuteAction = make(nullptr, &GraphicView::onExecuteAction);
    newAction = make("contextual_menu_new_action", &GraphicView::onNewAction);
    editAction = make("contextual_menu_edit_action", &GraphicView::onEditAction);
    removeAction = make("contextual_menu_remove_action", &GraphicView::onRemoveAction);
    chooseAction = make("contextual_menu_choose_action", &GraphicView::onChooseAction);
    propertiesAction = make("contextual_menu_properties", &GraphicView::onPropertiesAction);
    editQcmAction = make("contextual_menu_edit_qcm", &GraphicView::onEditQCM);
}

void GraphicView::fillActionMenu(QMenu *menu) {
    // Sets the label and stores the event name ("onClick", "onDown"...) in objectName for
    // onExecuteAction to read.
    auto execute = [this](QAction *action, const char *key, const char *event) {
        action->setText(tr(key));
        action->setObjectName(QLatin1String(event));
        return action;
    };
    CoreDocument *core = document->coreDocument();
    // Index 0 is the object picked by the right click before the menu opens (pickObjectsAt in
    // mouseReleaseEvent).
    if (get_listed_object_type(core, 0) == MCQ_CLASS) {
        if (!document->listedObjectQcmConfig(0).isEmpty()) menu->addAction(editQcmAction);
    } else if (const int type = document->listedObjectActionType(0)) {
        const QString text = document->listedObjectAction(0);
        // Push and toggle objects get execute and edit even with an empty script, because they are
        // tested before the empty-text case. They never get remove.
        if (type == ACTION_PUSH) {
            menu->addAction(execute(firstExecuteAction, "contextual_menu_execute_onclick_action", "onClick"));
            menu->addSeparator();
            menu->addAction(editAction);
        } else if (type == ACTION_TOGGLE || type == ACTION_TOGGLE_AUTO_UP) {
            menu->addAction(execute(firstExecuteAction, "contextual_menu_execute_ondown_action", "onDown"));
            menu->addAction(execute(secondExecuteAction, "contextual_menu_execute_onup_action", "onUp"));
            menu->addSeparator();
            menu->addAction(editAction);
        } else if (text.isEmpty()) {
            menu->addAction(newAction);
        } else if (type & ACTION_BOOLEAN) {
            menu->addAction(execute(firstExecuteAction, "contextual_menu_execute_ontrue_action", "onTrue"));
            menu->addAction(execute(secondExecuteAction, "contextual_menu_execute_onfalse_action", "onFalse"));
            menu->addSeparator();
            menu->addAction(editAction);
            menu->addAction(removeAction);
        } else {
            menu->addAction(execute(firstExecuteAction, "contextual_menu_execute_onclick_action", "onClick"));
            menu->addSeparator();
            menu->addAction(editAction);
            menu->addAction(removeAction);
        }
        // Choose is offered only when the script is one command that acts on a single object.
        if (!text.isEmpty() && ActionSet(type, text).isSingleObjectCommand()) menu->addAction(chooseAction);
    }
    // The separator is added only when something is above it, so a menu holding only properties
    // has no leading line.
    if (!menu->actions().isEmpty()) menu->addSeparator();
    menu->addAction(propertiesAction);
}

void GraphicView::showActionMenu(const QPoint &globalPosition) {
    // The menu lives on the stack and exec blocks until it closes. The actions survive it, since
    // the view owns them.
    QMenu menu(this);
    fillActionMenu(&menu);
    menu.exec(globalPosition);
}

bool GraphicView::executeListedObjectEvent(int index, const QString &event) {
    // The event name came from a Latin-1 literal, so converting back gives the same bytes. Changes
    // are processed only when the core reports 1.
    if (run_listed_object_event(document->coreDocument(), index, event.toLatin1().constData()) != 1) return false;
    document->processChanges();
    return true;
}

void GraphicView::onExecuteAction() {
    auto *action = qobject_cast<QAction *>(sender());
    // Without a sending action nothing runs, but the selection made by the right click is still
    // cleared.
    if (action) executeListedObjectEvent(0, action->objectName());
    clear_selection(document->coreDocument());
    document->processChanges();
}

void GraphicView::onNewAction() {
    const QVector<int> ids = document->listedObjectIds(0);
    // The object may be gone by the time the action fires; nothing opens then.
    if (ids.isEmpty()) return;
    // The events of the object's kind of script, without commands.
    openActionDialog(ids[0], ActionSet(document->listedObjectActionType(0)), true, false);
}

void GraphicView::onEditAction() {
    const QVector<int> ids = document->listedObjectIds(0);
    if (ids.isEmpty()) return;
    const ActionSet set(document->listedObjectActionType(0), document->listedObjectAction(0));
    // The dialog's OK rewrites the script from what the editor holds, so any text it could not
    // read is lost; the author is warned first.
    if (!set.unreadText().isEmpty())
        DocumentPrompts::ask(window(), QMessageBox::Warning, QStringLiteral("action_text_unreadable"), QMessageBox::Ok,
                             QMessageBox::Ok);
    openActionDialog(ids[0], set, true, false);
}

void GraphicView::onRemoveAction() {
    // A set of the object's kind without events: the script becomes empty.
    document->setListedObjectAction(0, ActionSet(document->listedObjectActionType(0), QString()));
    // Clears the selection the right click made, as the other menu actions do.
    clear_selection(document->coreDocument());
    document->processChanges();
}

void GraphicView::onChooseAction() {
    ActionSet set(document->listedObjectActionType(0), document->listedObjectAction(0));
    // Checked again here, because the listed objects may have changed since the menu was built.
    if (!set.isSingleObjectCommand()) return;
    const QVector<int> ids = document->listedObjectIds(0);
    if (ids.isEmpty()) return;
    // The choice writes the script back from what the editor holds: the
    // author is told, as before editing, that the rest of it goes.
    if (!set.unreadText().isEmpty())
        DocumentPrompts::ask(window(), QMessageBox::Warning, QStringLiteral("action_text_unreadable"), QMessageBox::Ok,
                             QMessageBox::Ok);
    // The choose tool is started for the first command of the first event.
    const CommandType command = set.events().first().commands.first();
    // The waiting object is taken by its id before the tool change dispatches,
    // which may fill the listed objects anew.
    int id = ids[0];
    // UniqueConnection keeps repeated choices from stacking connections, so the update runs once
    // for each end of a choice.
    connect(document, &ViewDocument::chooseToolEnded, document, &ViewDocument::updateChosenObjectsForObjectVector,
            Qt::UniqueConnection);
    document->setChooseTool(command);
    // The object is listed again by id; if it still exists, it becomes the object whose command
    // receives the choice.
    if (list_objects_by_id(document->coreDocument(), 1, &id) == 1) document->setChooseListedIndex(0);
    auto *palette = new ChoosePalette(document, QApplication::activeWindow());
    // lastPointer is in view coordinates (from the last press or move), so it is mapped to global
    // coordinates for the top-level palette.
    palette->move(mapToGlobal(lastPointer));
    palette->show();
    clear_selection(document->coreDocument());
    document->processChanges();
}

void GraphicView::onPropertiesAction() {
    // Without a popup, or when the document cannot fill it for the current objects, nothing is
    // shown.
    if (!propertiesPopup || !document->updatePropertiesPopup(propertiesPopup)) return;
    const QPoint pointer = mapToGlobal(lastPointer);
    QRect area;
    // The screen under the pointer, falling back to the primary screen. availableGeometry leaves
    // out areas such as task bars.
    QScreen *screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) area = screen->availableGeometry();
    propertiesPopup->move(popupPosition(pointer, propertiesPopup->size(), area));
    propertiesPopup->show();
}

void GraphicView::onEditQCM() {
    // The question is found again by its id when the dialog returns: the
    // listed objects may change while it is open.
    // With no question listed (gone while the menu was open) no editor
    // opens: its OK could store nothing.
    const QVector<int> ids = document->listedObjectIds(0);
    // The definition is built even with no id, but the && below keeps editQcm from running then.
    QcmDefinition definition(document->listedObjectQcmConfig(0));
    if (!ids.isEmpty() && document->editQcm(&definition, QApplication::activeWindow())) {
        int id = ids[0];
        // A question over the limits (answers, text) is refused whole: the
        // teacher is told, rather than seeing the edit vanish.
        if (list_objects_by_id(document->coreDocument(), 1, &id) == 1 &&
            !document->setListedObjectQcmConfig(0, definition.toString()))
            DocumentPrompts::ask(window(), QMessageBox::Warning, QStringLiteral("qcm_not_stored"), QMessageBox::Ok,
                                 QMessageBox::Ok);
    }
    // Runs on every path: OK, cancel or no question.
    clear_selection(document->coreDocument());
    document->processChanges();
}

// ---------------------------------------------------------------------------
// Printing.

std::function<QPixmap(GraphicView *, int, int)> GraphicView::printRenderer;

void GraphicView::onPrintRequest(QPrinter *printer) {
    // Every path that does not reach a successful end leaves this true and shows the error: no
    // printer, no page size, an unusable layout, a bad picture, or a painter that does not begin.
    bool failed = true;
    // Paired with the restore below, which happens before the prompt so the message box does not
    // show the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (printer) {
        double wcm = 0, hcm = 0;
        // A size the core cannot give becomes 0×0, which printLayout rejects.
        if (get_document_page_size(document->coreDocument(), &wcm, &hcm) != 1) wcm = hcm = 0;
        // Only the printable area's size is passed, placed at 0,0: the painter's coordinates on a
        // printer start at the corner of that area.
        const QRect pageRect = printer->pageLayout().paintRectPixels(printer->resolution());
        const PrintLayout layout = printLayout(wcm, hcm, printer->resolution(),
                                               QRect(0, 0, pageRect.width(), pageRect.height()),
                                               printer->pageLayout().orientation() == QPageLayout::Landscape);
        if (layout.ok) {
            // An in-place text edit is ended with resetTool before the picture is made.
            if (is_text_editing(get_document_figure(document->coreDocument()))) document->resetTool();
            // Tooltips and animation pause for the picture; animation through
            // the figure alone, so that the document's saved setting and its
            // modified state do not change, and only what ran starts again.
            const bool tooltips = document->tooltipDisplay();
            Figure *figure = get_document_figure(document->coreDocument());
            const bool animating = figure && figure->animation_mode != 0;
            document->setTooltipDisplay(false);
            if (animating) set_figure_animation(document->coreDocument(), 0);
            // printRenderer is static, so when set it replaces renderToPixmap for every view.
            const QPixmap picture = printRenderer ? printRenderer(this, layout.pixmapSize.width(),
                                                                  layout.pixmapSize.height())
                                                  : renderToPixmap(layout.pixmapSize.width(),
                                                                   layout.pixmapSize.height());
            if (animating) set_figure_animation(document->coreDocument(), 1);
            document->setTooltipDisplay(tooltips);
            // The picture is made before the printer opens, so that a failed
            // picture leaves no page behind.
            if (!picture.isNull() && picture.size() == layout.pixmapSize) {
                // PDF output to a named file goes through printToPdfFile; other printers are
                // painted directly.
                if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
                    failed = !printToPdfFile(*printer, layout.target, picture);
                } else {
                    QPainter painter;
                    if (painter.begin(printer)) {
                        painter.drawPixmap(layout.target, picture);
                        // A failed end aborts the job and removes whatever partial file the
                        // printer wrote.
                        failed = !painter.end();
                        if (failed) {
                            printer->abort();
                            if (!printer->outputFileName().isEmpty()) QFile::remove(printer->outputFileName());
                        }
                    }
                }
            }
        }
    }
    QApplication::restoreOverrideCursor();
    // A single critical prompt covers every kind of failure.
    if (failed)
        DocumentPrompts::ask(this, QMessageBox::Critical, QStringLiteral("print_error"), QMessageBox::Ok,
                             QMessageBox::Ok);
}
