// The page view's input side: pointer, key, leave and drop events handed to
// the Document in page pixels, the right-button orbit that turns the 3D view,
// the press timers, the camera animation and the mouse cursor.
#include "view/graphic_view.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QApplication>

#include <cmath>

#include "ui_base/action_parameters.h"
#include "ui_base/document_prompts.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/listed_objects.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/tools/pointer_engine.h"
#include "view/figure_text_edit.h"
#include "view/page_view_host.h"
#include "view/view_document.h"

namespace {

enum {
    CAMERA_PERIOD_MS = 50,
    HOLD_PERIOD_MS = 1000,
    DRAG_REPEAT_PERIOD_MS = 500,
    MOVE_REPEAT_PERIOD_MS = 1000,
    CONTEXT_MENU_PERIOD_MS = 2000,
    TEXT_BUTTON_OBJECT_TYPE = 42,
    ICON_BUTTON_OBJECT_TYPE = 43
};

// Turning: degrees per pixel of pointer travel.
const double kAzimuthPerPixel = -0.3;
const double kElevationPerPixel = 0.5;
// The elevation never goes below this (the page seen edge-on shows nothing).
const double kLowestElevation = 5;
// Within this of the view from above, the orbit snaps to it.
const double kSnapElevation = 10, kSnapAzimuth = 2;
// Button drags in edit-buttons mode move on a fine grid.
const double kButtonDragGridCm = 0.1;
const char kMediaDragFormat[] = "VUVInternalMimeData";

// 1 when a drag comes from a widget of another window of the program. The
// media panel arms the tool of its own window's document, so its drag means
// nothing to another page. A floating panel still has its window as parent.
bool isFromAnotherWindow(const QObject *source, const QWidget *view) {
    const QWidget *from = qobject_cast<const QWidget *>(source);
    if (!from) return false;
    const QWidget *own = view->window();
    for (const QWidget *w = from; w; w = w->parentWidget())
        if (w == own) return false;
    return true;
}

// An azimuth in [-180, 180); a non-finite one counts as 0.
double normalizedAzimuth(double a) {
    if (!std::isfinite(a)) return 0;
    a = std::fmod(a + 180, 360);
    if (a < 0) a += 360;
    return a - 180;
}

double clampElevation(double e) {
    if (!std::isfinite(e)) return 90;
    return e < kLowestElevation ? kLowestElevation : e > 90 ? 90 : e;
}

// An event the view does not take now is marked ignored, so that it goes on
// to the parent; true when it is taken.
bool takeOrIgnore(QEvent *event, bool taken) {
    if (!taken) event->ignore();
    return taken;
}

}  // namespace

int GraphicView::coreModifiers(Qt::KeyboardModifiers modifiers) { return (int(modifiers) >> 25) & 3; }

int GraphicView::timerId(ViewTimer which) const {
    switch (which) {
    case CAMERA_TIMER: return cameraTimer;
    case HOLD_TIMER: return holdTimer;
    case DRAG_REPEAT_TIMER: return dragRepeatTimer;
    case MOVE_REPEAT_TIMER: return moveRepeatTimer;
    case CONTEXT_MENU_TIMER: return contextMenuTimer;
    }
    return 0;
}

void GraphicView::stopTimer(int &id) {
    if (id) killTimer(id);
    id = 0;
}

void GraphicView::stopPressTimers() {
    stopTimer(holdTimer);
    stopTimer(dragRepeatTimer);
    stopTimer(moveRepeatTimer);
}

bool GraphicView::isWindowActiveForInput() const { return isActiveWindow() && !cameraTimer; }

void GraphicView::pagePoint(const QPoint &position, int *x, int *y) const {
    double px = 0, py = 0;
    widgetToPage(position.x(), position.y(), &px, &py);
    // Page points go to the core truncated toward zero.
    *x = std::isfinite(px) ? int(px) : 0;
    *y = std::isfinite(py) ? int(py) : 0;
}

// The common start of press, move, release and double click; false when the
// event is to be ignored.
bool GraphicView::pointerPrologue(bool isMove, bool isPress, bool dispatch) {
    if (isMove) dragOver = false;
    set_document_hover_elapsed(document->coreDocument(), 0);
    if (dispatch) document->processChanges();
    stopPressTimers();
    if (isPress) stopTimer(contextMenuTimer);
    return isWindowActiveForInput();
}

void GraphicView::mousePressEvent(QMouseEvent *event) {
    if (!takeOrIgnore(event, pointerPrologue(false, true))) return;
    lastPointer = event->pos();
    setupProjection(false);
    int x = 0, y = 0;
    pagePoint(event->pos(), &x, &y);
    if (event->buttons() & Qt::RightButton) {
        // The action menu is armed only where there is an object to act on;
        // elsewhere the right button turns the view. Never during a left
        // press: the modal menu would take the left release, and the core,
        // never told, would go on dragging with no button held.
        if (creator && !(event->buttons() & Qt::LeftButton) && document->isPointerTool() &&
            document->listObjectsAt(x, y) > 0)
            contextMenuTimer = startTimer(CONTEXT_MENU_PERIOD_MS);
        else
            startOrbit();
        event->accept();
        return;
    }
    // Only the left button's own press: another button pressed while it is
    // held is no second press, and would take the edit-buttons grid for the
    // page's.
    if (event->button() == Qt::LeftButton) {
        int modifiers = coreModifiers(event->modifiers());
        // In edit-buttons mode a press on a button takes hold of it to move
        // it, as Ctrl does: the author's click (the first of the double click
        // that opens the script) must not run the button's script.
        const int type = document->isEditButtonsMode() && !document->isChooseTool() && document->listObjectsAt(x, y) > 0
                             ? get_listed_object_type(document->coreDocument(), 0)
                             : 0;
        if (type == ICON_BUTTON_OBJECT_TYPE || type == TEXT_BUTTON_OBJECT_TYPE) {
            modifiers |= POINTER_MODIFIER_CTRL;
            buttonDrag = true;
            savedGridStep = document->gridStep();
            document->setGridStep(kButtonDragGridCm);
        }
        document->mousePress(modifiers, x, y);
        if (modifiers == 0) {
            holdTimer = startTimer(HOLD_PERIOD_MS);
            dragRepeatTimer = startTimer(DRAG_REPEAT_PERIOD_MS);
            moveRepeatTimer = startTimer(MOVE_REPEAT_PERIOD_MS);
        }
    }
    event->accept();
}

void GraphicView::mouseMoveEvent(QMouseEvent *event) {
    // The move posted for a tool change dispatches nothing itself: a page
    // turned by a script changes the tool, and that dispatch would run the
    // turn the new page's own script queued, whose tool change posts the next
    // move. Pages that turn to each other would then turn as fast as the
    // event loop goes; the clock tick turns them instead.
    const bool posted = event->source() == Qt::MouseEventSynthesizedByApplication;
    if (!takeOrIgnore(event, pointerPrologue(true, false, !posted))) return;
    pointerMove(event->pos(), event->buttons(), event->modifiers());
}

void GraphicView::pointerMove(const QPoint &position, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
    if (position == lastPointer) return;
    // The pointer over the page brings the keys back to it: left with the
    // pages browser's list, a digit typed for the calculator turned the page,
    // and Escape never reached a tool in progress. The in-place editor and
    // its format bar keep the keys they have, and so does a tool window of
    // the page (the properties' comment being typed) that shares its
    // window's activation.
    const QWidget *focused = QApplication::focusWidget();
    if (textEditor() && focused != this && !isAncestorOf(focused) && QApplication::activeWindow() == window() &&
        rect().contains(position))
        setFocus(Qt::OtherFocusReason);
    document->advanceClock();
    lastPointer = position;
    setupProjection(false);
    if (!orbiting && (buttons & Qt::RightButton)) startOrbit();
    // The page changed under a held turn (a page shortcut, a script): the
    // turn goes on from the angles of the page now shown, from here, or the
    // angles the old page started at would land on the new one.
    if (orbiting && get_current_page_record(document->coreDocument()) != orbitPage) startOrbit();
    if (orbiting) {
        orbitStep(position);
        update();
        return;
    }
    int modifiers = coreModifiers(keys);
    if (buttonDrag) modifiers ^= POINTER_MODIFIER_SHIFT;
    int x = 0, y = 0;
    pagePoint(position, &x, &y);
    document->mouseMove(modifiers, x, y);
}

// A new zoom or view size shows another page point under a pointer that did
// not move: the core hovers there at once, as after a move, or the hover and
// the point tool's dot stayed on the page point left until the next move.
// A turned camera moves the page under a pointer whose page pixel stays the
// same: no page point is given (followAll), and the move is always made.
void GraphicView::followPointerAfterViewChange(const QPoint &position, int pageX, int pageY, bool followAll) {
    // A pointer the core does not place (none yet, or a picture being drawn
    // for output) has nothing to follow.
    const Figure *figure = get_document_figure(document->coreDocument());
    if (!figure || !figure->pointer.has_position) return;
    if (!rect().contains(position) || orbiting || dragOver || QApplication::mouseButtons() != Qt::NoButton ||
        !isWindowActiveForInput())
        return;
    int x = 0, y = 0;
    pagePoint(position, &x, &y);
    if (!followAll && x == pageX && y == pageY) return;
    lastPointer = position;
    setupProjection(false);
    document->mouseMove(coreModifiers(QApplication::keyboardModifiers()), x, y);
}

void GraphicView::orbitStep(const QPoint &position) {
    const bool elevationLocked = document->isElevationLocked();
    const bool azimuthLocked = document->isAzimuthLocked();
    double a = orbitAzimuth, e = orbitElevation;
    if (!azimuthLocked) a = normalizedAzimuth(orbitAzimuth + (position.x() - orbitStart.x()) * kAzimuthPerPixel);
    if (!elevationLocked) e = clampElevation(orbitElevation + (position.y() - orbitStart.y()) * kElevationPerPixel);
    if (std::fabs(e - 90) <= kSnapElevation && std::fabs(a) <= kSnapAzimuth) {
        if (!azimuthLocked && !(elevationLocked && e != 90)) a = 0;
        if (!elevationLocked && !(azimuthLocked && a != 0)) e = 90;
    }
    if (!azimuthLocked) document->setAzimuth(a);
    if (!elevationLocked) document->setElevation(e);
    update();
}

void GraphicView::endOrbit(const QPoint &position, Qt::KeyboardModifiers keys) {
    const int modifiers = coreModifiers(keys);
    int x = 0, y = 0;
    pagePoint(position, &x, &y);
    // Two moves, so that the core recomputes hovering under the new view.
    document->mouseMove(modifiers, x - 1, y - 1);
    document->mouseMove(modifiers, x, y);
    orbiting = false;
    updateCursor();
}

void GraphicView::mouseReleaseEvent(QMouseEvent *event) {
    if (!takeOrIgnore(event, pointerPrologue(false, false))) {
        // Ignored (the camera turns, the window lost the focus), the left
        // release still ends a press that reached the core, or the drag
        // would go on with no button held; a button drag's grid comes back.
        Figure *figure = get_document_figure(document->coreDocument());
        if (event->button() == Qt::LeftButton && figure && figure->pointer.pressed) {
            int x = 0, y = 0;
            pagePoint(event->pos(), &x, &y);
            document->mouseRelease(coreModifiers(event->modifiers()), x, y);
        }
        if (event->button() == Qt::LeftButton) endButtonDrag();
        // Nor does a turn outlive its button: left on, it would go on turning
        // the view with every bare move, from the angles it started at.
        if (orbiting && !(event->buttons() & Qt::RightButton)) {
            orbiting = false;
            updateCursor();
        }
        return;
    }
    lastPointer = event->pos();
    setupProjection(false);
    int x = 0, y = 0;
    pagePoint(event->pos(), &x, &y);
    if (orbiting) {
        endOrbit(event->pos(), event->modifiers());
        // The left button coming up during a turn still ends the core's
        // press, or its drag would outlive the button.
        if (event->button() == Qt::LeftButton) document->mouseRelease(coreModifiers(event->modifiers()), x, y);
    } else {
        const int modifiers = coreModifiers(event->modifiers());
        bool menuDue = false;
        if (contextMenuTimer) {
            stopTimer(contextMenuTimer);
            menuDue = true;
            document->pickObjectsAt(x, y, true);
        }
        // Only the left button ends the core's press: a middle button let go
        // during a drag would stop the drag under the held left button.
        const bool left = event->button() == Qt::LeftButton;
        if (left && document->isButtonTool()) {
            document->mouseRelease(modifiers, x, y);
            // A tool that asks for settings opens the new button's script.
            // Placing a button ends the one-shot button tool; a click that
            // pressed a button already there placed nothing, and that button
            // is no new one whose script Cancel would take away with it.
            const int mode = document->buttonToolMode();
            if (mode > 0 && !document->isButtonTool()) {
                document->clearSelection();
                if (document->listObjectsAt(x, y) > 0) {
                    const int type = document->listedObjectActionType(0);
                    const QVector<int> ids = document->listedObjectIds(0);
                    if ((type & (ACTION_PUSH | ACTION_TOGGLE | ACTION_TOGGLE_AUTO_UP)) && !ids.isEmpty()) {
                        document->selectListedObject(0);
                        openActionDialog(ids[0], ActionSet(type, document->listedObjectAction(0)), mode > 1, true);
                    }
                }
            }
        } else if (left && !menuDue) {
            document->mouseRelease(modifiers, x, y);
        }
        // The menu acts on what the click selected (a point before the line
        // drawn over it), as the selection and the properties show it.
        if (menuDue && list_selected_objects(document->coreDocument()) > 0) showActionMenu(mapToGlobal(event->pos()));
    }
    if (event->button() == Qt::LeftButton) endButtonDrag();
    event->accept();
}

// A button drag's 0.1 cm grid gives the document its own step back.
void GraphicView::endButtonDrag() {
    if (!buttonDrag) return;
    document->setGridStep(savedGridStep);
    savedGridStep = 0;
    buttonDrag = false;
}

void GraphicView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (!takeOrIgnore(event, pointerPrologue(false, false))) return;
    lastPointer = event->pos();
    setupProjection(false);
    if (orbiting) {
        endOrbit(event->pos(), event->modifiers());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        int x = 0, y = 0;
        pagePoint(event->pos(), &x, &y);
        event->accept();
        // In edit-buttons mode a double click edits the script of what it hits.
        if (document->isEditButtonsMode() && !document->isChooseTool() && document->listObjectsAt(x, y) > 0) {
            const int type = document->listedObjectActionType(0);
            const QVector<int> ids = document->listedObjectIds(0);
            if (type != 0 && !ids.isEmpty()) {
                ActionSet set(type, document->listedObjectAction(0));
                if (!set.isEmpty()) {
                    // What the editor cannot hold would be lost on OK.
                    if (!set.unreadText().isEmpty())
                        DocumentPrompts::ask(window(), QMessageBox::Warning, QStringLiteral("action_text_unreadable"),
                                             QMessageBox::Ok, QMessageBox::Ok);
                    openActionDialog(ids[0], set, true, false);
                }
                return;
            }
        }
        document->mouseDoubleClick(coreModifiers(event->modifiers()), x, y);
    }
}

void GraphicView::openActionDialog(int objectId, const ActionSet &set, bool editable, bool removeOnCancel) {
    ActionSet edited = set;
    // The dialog belongs to a window even when none is active (one just
    // closed without a window manager to pass the activation on): choosing
    // objects gives that window the activation back.
    QWidget *owner = QApplication::activeWindow() ? QApplication::activeWindow() : window();
    QDialog *dialog = document->newActionDialog(objectId, &edited, editable, owner);
    connect(dialog, &QDialog::accepted, this, &GraphicView::onAcceptedAction);
    if (removeOnCancel) connect(dialog, &QDialog::rejected, this, &GraphicView::onRejectedAction);
    dialog->show();
}

void GraphicView::onAcceptedAction() {
    auto *dialog = qobject_cast<QDialog *>(sender());
    ActionSet edited;
    const int id = dialog ? document->actionDialogResult(dialog, &edited) : 0;
    if (id <= 0) return;
    if (list_objects_by_id(document->coreDocument(), 1, &id) != 1) return;
    document->setListedObjectAction(0, edited);
    document->processChanges();
}

void GraphicView::onRejectedAction() {
    auto *dialog = qobject_cast<QDialog *>(sender());
    const int id = dialog ? document->actionDialogResult(dialog, nullptr) : 0;
    if (id <= 0) return;
    CoreDocument *core = document->coreDocument();
    if (list_objects_by_id(core, 1, &id) != 1) return;
    // The new button carries both locks: taken back whatever the lock modes.
    withdraw_listed_object(core, 0);
    document->processChanges();
}

bool GraphicView::event(QEvent *event) {
    // While a press on the page is held, no shortcut runs: undo, cut, paste,
    // alignment or a page change would act on a drag half made and take its
    // step apart. The key comes as a plain key press, which the core knows
    // how to take during a press.
    if (event->type() == QEvent::ShortcutOverride) {
        const Figure *figure = get_document_figure(document->coreDocument());
        if (figure && figure->pointer.pressed) {
            event->accept();
            return true;
        }
    }
    return QGLWidget::event(event);
}

bool GraphicView::isKeyLeftToTextEditor(const QKeyEvent *event) const {
    // The in-place editor passes on the keys it has no use for (lone
    // modifiers, Clear, function keys...); in the core they would delete the
    // selection or change the pointer's modifiers under the text being typed.
    // Escape alone goes on: the core ends the edit with it.
    const FigureTextEdit *editor = textEditor();
    return editor && editor->hasFocus() && event->key() != Qt::Key_Escape;
}

void GraphicView::keyPressEvent(QKeyEvent *event) {
    if (!takeOrIgnore(event, isWindowActiveForInput() && !isKeyLeftToTextEditor(event))) return;
    if (!document->keyPress(event->key())) QGLWidget::keyPressEvent(event);
}

void GraphicView::keyReleaseEvent(QKeyEvent *event) {
    if (!takeOrIgnore(event, isWindowActiveForInput() && !isKeyLeftToTextEditor(event))) return;
    if (!document->keyRelease(event->key())) QGLWidget::keyReleaseEvent(event);
}

void GraphicView::leaveEvent(QEvent *) {
    if (!isWindowActiveForInput()) return;
    clear_hover(document->coreDocument());
    document->processChanges();
}

void GraphicView::dragEnterEvent(QDragEnterEvent *event) {
    if (event->mimeData() && event->mimeData()->hasFormat(QLatin1String(kMediaDragFormat)) &&
        !isFromAnotherWindow(event->source(), this))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GraphicView::dragMoveEvent(QDragMoveEvent *event) {
    if (pointerPrologue(true, false)) pointerMove(event->pos(), Qt::NoButton, Qt::NoModifier);
    dragOver = true;
    event->acceptProposedAction();
}

void GraphicView::dropEvent(QDropEvent *event) {
    int x = 0, y = 0;
    pagePoint(event->pos(), &x, &y);
    document->mousePress(0, x, y);
    document->mouseRelease(0, x, y);
    event->acceptProposedAction();
}

void GraphicView::timerEvent(QTimerEvent *event) {
    const int id = event->timerId();
    if (id == 0) return;
    if (id == cameraTimer) {
        cameraStep();
    } else if (id == holdTimer) {
        set_document_hover_elapsed(document->coreDocument(), 1);
        document->processChanges();
    } else if (id == dragRepeatTimer) {
        repeat_document_drag_step(document->coreDocument());
        document->processChanges();
    } else if (id == moveRepeatTimer) {
        document->repeatPointerMove();
    }
}

void GraphicView::currentAngles(double *azimuth, double *elevation) const {
    CoreDocument *core = document->coreDocument();
    double a = 0, e = 90;
    // Missing or non-finite stored angles count as the view from above. A
    // file may store any elevation: one a turn cannot reach (the page seen
    // from below or edge-on) is shown from the nearest one it reaches.
    if (get_page_azimuth(core, &a) != 1 || !std::isfinite(a)) a = 0;
    if (get_page_elevation(core, &e) != 1) e = 90;
    *azimuth = a;
    *elevation = clampElevation(e);
}

void GraphicView::animateCamera(double azimuth, double elevation, int durationMs) {
    double a = 0, e = 90;
    currentAngles(&a, &e);
    a = normalizedAzimuth(a);
    // Targets the orbit could reach: azimuths in [-180, 180), elevations in [5, 90].
    targetAzimuth = normalizedAzimuth(azimuth);
    targetElevation = clampElevation(elevation);
    if (durationMs < CAMERA_PERIOD_MS) durationMs = CAMERA_PERIOD_MS;
    cameraTicksLeft = (durationMs + CAMERA_PERIOD_MS - 1) / CAMERA_PERIOD_MS;
    elevationStep = (targetElevation - e) * CAMERA_PERIOD_MS / durationMs;
    azimuthStep = (targetAzimuth - a) * CAMERA_PERIOD_MS / durationMs;
    stopTimer(cameraTimer);
    // The animation takes the angles over from a turn by the pointer (the
    // reset key works while the right button is held): the turn ends here,
    // or it would put its own angles back at the next move. A right button
    // still held starts a new turn from where the camera lands.
    if (orbiting) {
        orbiting = false;
        updateCursor();
    }
    cameraPage = get_current_page_record(document->coreDocument());
    cameraTimer = startTimer(CAMERA_PERIOD_MS);
    document->setAnimating(true);
}

void GraphicView::cameraStep() {
    // Another page became current meanwhile: its angles are its own.
    if (get_current_page_record(document->coreDocument()) != cameraPage) {
        stopCameraAnimation();
        return;
    }
    double a = 0, e = 90;
    currentAngles(&a, &e);
    a = normalizedAzimuth(a);
    e = std::fabs(targetElevation - e) < 1 ? targetElevation : e + elevationStep;
    if (e < kLowestElevation) e = kLowestElevation;
    a = std::fabs(targetAzimuth - a) < 1 ? targetAzimuth : a + azimuthStep;
    if (a > 181) a -= 360;
    if (a < -181) a += 360;
    --cameraTicksLeft;
    // The last tick lands exactly, whatever the steps' rounding.
    const bool landed =
        (std::fabs(e - targetElevation) < 1 && std::fabs(a - targetAzimuth) < 1) || cameraTicksLeft <= 0;
    if (landed) {
        e = targetElevation;
        a = targetAzimuth;
        stopTimer(cameraTimer);
        document->setAnimating(false);
    }
    document->setElevation(e);
    document->setAzimuth(a);
    Q_EMIT document->documentChanged();
    // The pointer, still where it was, now shows another part of the page:
    // the hover and its tooltip follow, as at the end of a turn by the pointer.
    if (landed) followPointerAfterViewChange(mapFromGlobal(QCursor::pos()), 0, 0, true);
}

void GraphicView::stopCameraAnimation() {
    stopTimer(cameraTimer);
    document->setAnimating(false);
    Q_EMIT document->documentChanged();
}

void GraphicView::resetOrientation() {
    CoreDocument *core = document->coreDocument();
    double a = 0, e = 90;
    if (get_page_initial_azimuth(core, &a) != 1 || !std::isfinite(a)) a = 0;
    if (get_page_initial_elevation(core, &e) != 1 || !std::isfinite(e)) e = 90;
    animateCamera(a, e, 1000);
}

void GraphicView::startOrbit() {
    set_document_hover_elapsed(document->coreDocument(), 0);
    document->processChanges();
    stopPressTimers();
    stopTimer(contextMenuTimer);
    orbitStart = lastPointer;
    orbiting = true;
    orbitPage = get_current_page_record(document->coreDocument());
    currentAngles(&orbitAzimuth, &orbitElevation);
    orbitAzimuth = normalizedAzimuth(orbitAzimuth);
    clear_hover(document->coreDocument());
    document->processChanges();
    updateCursor();
}

void GraphicView::updateCursor() {
    PageViewHost *application = PageViewHost::instance();
    if (orbiting) {
        const bool elevationLocked = document->isElevationLocked();
        const bool azimuthLocked = document->isAzimuthLocked();
        if (elevationLocked && azimuthLocked) return;
        if (!application) {
            setCursor(Qt::SizeAllCursor);
        } else if (elevationLocked) {
            setCursor(application->cristalBallHCursor());
        } else if (azimuthLocked) {
            setCursor(application->cristalBallVCursor());
        } else {
            setCursor(application->cristalBallCursor());
        }
        return;
    }
    CoreDocument *core = document->coreDocument();
    int code = get_document_cursor(core);
    const int tool = get_current_tool(core, nullptr);
    if (code == CURSOR_FINGER && tool == TOOL_DELETE_UNLOCKED && application) {
        setCursor(application->eraserCursor());
        return;
    }
    if (code == CURSOR_FINGER && tool == TOOL_SET_FILL_COLOR && application) {
        setCursor(application->brushCursor());
        return;
    }
    if (code == CURSOR_DEFAULT && tool == TOOL_SELECT_SCORE) code = CURSOR_CHOOSE;
    if (application) {
        setCursor(application->cursor(code));
        return;
    }
    // Without the application object, Qt's own shapes stand for the codes.
    static const Qt::CursorShape kShapes[] = {
        Qt::ArrowCursor,         Qt::ArrowCursor,        Qt::PointingHandCursor, Qt::CrossCursor,
        Qt::SizeAllCursor,       Qt::CrossCursor,        Qt::PointingHandCursor, Qt::PointingHandCursor,
        Qt::SizeAllCursor,       Qt::ClosedHandCursor,   Qt::IBeamCursor,        Qt::IBeamCursor,
        Qt::PointingHandCursor,  Qt::ClosedHandCursor};
    setCursor(code >= 0 && code <= CURSOR_RESULT_DRAG ? kShapes[code] : Qt::ArrowCursor);
}

void GraphicView::onToolChanged() {
    // A move at the pointer's place makes hovering and the cursor follow the tool.
    const QPoint position = mapFromGlobal(QCursor::pos());
    QMouseEvent *move = new QMouseEvent(QEvent::MouseMove, position, position, mapToGlobal(position), Qt::NoButton,
                                        Qt::LeftButton, Qt::NoModifier, Qt::MouseEventSynthesizedByApplication);
    QApplication::postEvent(this, move);
}
