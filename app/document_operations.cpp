// The Document's operations over the core: one core entry each, converted
// between Qt values and the core's, followed by the change dispatch when the
// entry succeeded (unless a method says otherwise).
#include "app/document.h"

#include "core/model/selection_attributes.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_settings.h"
#include "core/document/listed_objects.h"
#include "core/document/document_scripts.h"
#include "core/document/pages.h"
#include "core/document/tool_table.h"
#include "core/document/undo_history.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"
#include "core/model/figure_settings.h"
#include "core/model/figure_tools.h"
#include "core/model/selection_arrangement.h"

// The left button: the only one the page view hands to the core.
static const int LEFT_BUTTON = 1;
// Tiled layer images (PageAppearance::position_mode).
static const int POSITION_TILED = 1;
// Object classes whose state never reads as hidden in the panels.
enum { CLASS_NUMBER = 36, CLASS_TIMER = 37, CLASS_EXPRESSION = 38, CLASS_NUMBER_BUILT = 63 };

// Only a core result of exactly 1 counts as done: any other value returns false and skips the
// change dispatch, so a refused entry leaves the views as they were.
bool Document::dispatchIfDone(int result) {
    if (result != 1) return false;
    processChanges();
    return true;
}

// ---------------------------------------------------------------------------
// Pointer, keys and picking.

int Document::mousePress(int modifiers, int x, int y) {
    // The press point is kept because runHostAction ends a press still held after a host action's
    // box at this same point once the left button is up.
    pressX = x;
    pressY = y;
    const int result = document_pointer_press(core, LEFT_BUTTON, modifiers, x, y);
    // The raw core result is returned, not just done or not done, so callers see every code the
    // core gives back.
    dispatchIfDone(result);
    return result;
}

int Document::mouseMove(int modifiers, int x, int y) {
    const int result = document_pointer_move(core, LEFT_BUTTON, modifiers, x, y);
    dispatchIfDone(result);
    return result;
}

int Document::mouseRelease(int modifiers, int x, int y) {
    const int result = document_pointer_release(core, LEFT_BUTTON, modifiers, x, y);
    dispatchIfDone(result);
    return result;
}

int Document::mouseDoubleClick(int modifiers, int x, int y) {
    const int result = document_pointer_double_click(core, LEFT_BUTTON, modifiers, x, y);
    dispatchIfDone(result);
    return result;
}

// Digits map onto a run of core codes: Qt::Key_7 gives FIGURE_KEY_DIGIT_0 + 7. Return and Enter
// share one code, as do Delete and Clear, and comma and period. Any other key gives 0.
int Document::coreKeyCode(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return FIGURE_KEY_DIGIT_0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Escape: return FIGURE_KEY_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return FIGURE_KEY_ENTER;
    case Qt::Key_Backspace: return FIGURE_KEY_BACKSPACE;
    case Qt::Key_Delete:
    case Qt::Key_Clear: return FIGURE_KEY_DELETE;
    case Qt::Key_Control: return FIGURE_KEY_CTRL;
    case Qt::Key_Shift: return FIGURE_KEY_SHIFT;
    case Qt::Key_Plus: return FIGURE_KEY_PLUS;
    case Qt::Key_Minus: return FIGURE_KEY_MINUS;
    case Qt::Key_Asterisk: return FIGURE_KEY_TIMES;
    case Qt::Key_Slash: return FIGURE_KEY_DIVIDE;
    case Qt::Key_Comma:
    case Qt::Key_Period: return FIGURE_KEY_DECIMAL;
    default: return 0;
    }
}

// An unmapped key still reaches the core, as code 0; only a result of 1 dispatches.
bool Document::keyPress(int qtKey) { return dispatchIfDone(document_key_press(core, coreKeyCode(qtKey))); }

bool Document::keyRelease(int qtKey) { return dispatchIfDone(document_key_release(core, coreKeyCode(qtKey))); }

// Unlike dispatchIfDone, the dispatch runs whatever the core returned, and only the boolean result
// tells whether the repeat took.
bool Document::repeatPointerMove() {
    const int result = repeat_document_pointer_move(core);
    processChanges();
    return result == 1;
}

// Only lists the objects under the point; nothing is dispatched here.
int Document::listObjectsAt(int x, int y) { return list_objects_at_point(core, x, y); }

// The change dispatch runs even when nothing was picked, so a selection the core cleared on the
// way still shows.
bool Document::pickObjectsAt(int x, int y, bool firstOnly) {
    const int result = pick_objects_at_point(core, x, y, firstOnly ? 1 : 0);
    processChanges();
    return result == 1;
}

bool Document::selectListedObject(int index) { return dispatchIfDone(select_listed_object(core, index)); }

// ---------------------------------------------------------------------------
// Pages.

void Document::insertPage() { dispatchIfDone(insert_page(core)); }
void Document::duplicatePage() { dispatchIfDone(duplicate_page(core)); }
void Document::removePage() { dispatchIfDone(remove_current_page(core)); }
// The target is one below the current number. Whether that number is in range is left to the core,
// and a refused move dispatches nothing.
void Document::movePageLeft() { dispatchIfDone(move_current_page(core, get_current_page_number(core) - 1)); }
void Document::movePageRight() { dispatchIfDone(move_current_page(core, get_current_page_number(core) + 1)); }
// A page turned by hand drops what the scripts of the page left queued and
// have not run yet: a page turn still queued (pages whose entry scripts turn
// to each other) carried the user away from the page chosen, for ever.
static void dropQueuedScripts(CoreDocument *core) { take_pending_host_actions(core, 0); }

// The queue is dropped before the turn, not after, so host actions that the new page's entry
// scripts queue during the turn are kept.
void Document::gotoPreviousPage() {
    dropQueuedScripts(core);
    dispatchIfDone(goto_previous_page(core));
}

void Document::gotoNextPage() {
    dropQueuedScripts(core);
    dispatchIfDone(goto_next_page(core));
}

// The selection is cleared and that change is dispatched first, so it shows even when the core
// refuses the page number.
void Document::gotoPage(int number) {
    clear_selection(core);
    processChanges();
    dropQueuedScripts(core);
    dispatchIfDone(set_current_page(core, number, 1));
}

// As with gotoPage, the cleared selection is dispatched on its own before the switch, whether or
// not the switch succeeds.
void Document::editBackground(bool flag) {
    clear_selection(core);
    processChanges();
    dispatchIfDone(set_background_editing(core, flag ? 1 : 0));
}

// Run by hand from the page menu, the page's script changes the page as a
// click on a button does: one undo step, its page turn taken in it, and
// shown at once. Left out of any step, it could not be undone, and an undo
// of the step before took its changes away with that step.
void Document::executeActionInPage() {
    // A new step is opened only when none is open already. Inside an open step the script's
    // changes join it, and committing is left to whoever opened it. If opening fails, the script
    // does not run.
    const bool bracket = has_open_undo_point(core) != 1;
    if (bracket && open_edit_undo_point(core, 0) != 1) return;
    run_page_action(core);
    // The queued commands run before the commit, so a page turn the script queued belongs to the
    // same undo step.
    run_queued_document_commands(core);
    if (bracket) commit_undo_point(core);
    processChanges();
}

void Document::resetTool() { dispatchIfDone(cancel_document_tool(core)); }

// The core's flag has the opposite sense: turning algebraic mode on passes 0.
void Document::setCalculatorAlgebraicMode(bool state) { dispatchIfDone(set_page_calc_values_mode(core, !state)); }

void Document::setCalculatorSettableMode(bool state) { dispatchIfDone(set_page_calc_toggle_mode(core, state)); }

// Takes ownership of the core's image key: it is released and nulled here, so each appearance read
// from the core goes through this once. The exact stored colour is kept in storedColor because
// QColor holds its components at lower precision than doubles.
static LayerAppearance fromCore(PageAppearance *appearance) {
    LayerAppearance result;
    result.color = QColor::fromRgbF(appearance->color[0], appearance->color[1], appearance->color[2],
                                    appearance->color[3]);
    result.imageKey = QString::fromLatin1(appearance->image_key ? appearance->image_key : "");
    result.alleviation = appearance->alleviation;
    // Only the tiled mode reads as tile; positionMode keeps the stored value unchanged, whatever
    // it is.
    result.tile = appearance->position_mode == POSITION_TILED;
    result.positionMode = appearance->position_mode;
    for (int i = 0; i < 4; ++i) result.storedColor[i] = appearance->color[i];
    release_block(appearance->image_key);
    appearance->image_key = nullptr;
    return result;
}

// The result's image key points into appearance.keyBytes, so it is valid only while that
// LayerAppearance lives and until toCore runs on it again. Positions: with tile set, the mode
// becomes 1; with tile unset, a stored 1 becomes 0 and a stored 2 stays 2.
static PageAppearance toCore(LayerAppearance &appearance) {
    PageAppearance result = {};
    const double *stored = appearance.storedColor;
    // A colour left as it was gives back the stored doubles exactly rather than the QColor's
    // rounded ones, so an untouched colour does not drift with each save.
    if (appearance.color == QColor::fromRgbF(stored[0], stored[1], stored[2], stored[3])) {
        for (int i = 0; i < 4; ++i) result.color[i] = stored[i];
    } else {
        result.color[0] = appearance.color.redF();
        result.color[1] = appearance.color.greenF();
        result.color[2] = appearance.color.blueF();
        result.color[3] = appearance.color.alphaF();
    }
    appearance.keyBytes = appearance.imageKey.toLatin1();
    result.image_key = appearance.imageKey.isEmpty() ? nullptr : appearance.keyBytes.data();
    result.alleviation = appearance.alleviation;
    // Stretch and tile are what the dialog offers; any other stored position
    // stays until one of them is chosen.
    if (appearance.tile)
        result.position_mode = POSITION_TILED;
    else
        result.position_mode = appearance.positionMode == POSITION_TILED ? 0 : appearance.positionMode;
    return result;
}

// On failure the result is a default-constructed LayerAppearance, not the core's defaults;
// defaultSheetAppearance gives those.
LayerAppearance Document::pageSheetAppearance() {
    PageAppearance sheet = {};
    if (get_page_appearances(core, &sheet, nullptr) != 1) return LayerAppearance();
    return fromCore(&sheet);
}

LayerAppearance Document::pageBackgroundAppearance() {
    PageAppearance background = {};
    if (get_page_appearances(core, nullptr, &background) != 1) return LayerAppearance();
    return fromCore(&background);
}

LayerAppearance Document::defaultSheetAppearance() {
    PageAppearance sheet = {};
    // The defaults are filled in place and still pass through fromCore, which releases any key
    // they were given.
    init_page_appearances(&sheet, nullptr);
    return fromCore(&sheet);
}

LayerAppearance Document::defaultBackgroundAppearance() {
    PageAppearance background = {};
    init_page_appearances(nullptr, &background);
    return fromCore(&background);
}

// A page above 0 picks that page; 0 or below means the current one. Both arguments are non-const
// because toCore stores the key bytes in them, and those bytes must outlive the core call.
bool Document::setPageAppearance(LayerAppearance &sheet, LayerAppearance &background, bool allPages, int page) {
    const PageAppearance coreSheet = toCore(sheet);
    const PageAppearance coreBackground = toCore(background);
    const int n = page > 0 ? page : get_current_page_number(core);
    return dispatchIfDone(set_numbered_page_appearances(core, n, &coreSheet, &coreBackground, allPages ? 1 : 0));
}

// ---------------------------------------------------------------------------
// View of the current page; the caller dispatches.

bool Document::setElevation(double degrees) { return set_page_elevation(core, degrees) == 1; }
bool Document::setAzimuth(double degrees) { return set_page_azimuth(core, degrees) == 1; }
// Unlike the angle setters, the lock setters dispatch on their own.
bool Document::setElevationLocked(bool locked) { return dispatchIfDone(set_page_elevation_locked(core, locked)); }
bool Document::setAzimuthLocked(bool locked) { return dispatchIfDone(set_page_azimuth_locked(core, locked)); }

// Reads as locked only when the query succeeds and the flag is nonzero; a failed query reads as
// unlocked.
bool Document::isElevationLocked() {
    int locked = 0;
    return get_page_elevation_locked(core, &locked) == 1 && locked;
}

bool Document::isAzimuthLocked() {
    int locked = 0;
    return get_page_azimuth_locked(core, &locked) == 1 && locked;
}

bool Document::areAllPageViewsLocked() {
    int locked = 0;
    return are_all_page_views_locked(core, &locked) == 1 && locked;
}

// A failed read of any of the four angles reports no change. Otherwise the doubles are compared
// exactly, so any difference at all counts as a change.
bool Document::isViewOrientationChanged() {
    double azimuth = 0, initialAzimuth = 0, elevation = 0, initialElevation = 0;
    if (get_page_azimuth(core, &azimuth) != 1 || get_page_initial_azimuth(core, &initialAzimuth) != 1 ||
        get_page_elevation(core, &elevation) != 1 || get_page_initial_elevation(core, &initialElevation) != 1)
        return false;
    return azimuth != initialAzimuth || elevation != initialElevation;
}

// A step of 0 stands for a failed query.
double Document::gridStep() {
    double step = 0;
    return get_figure_grid_step(get_document_figure(core), &step) == 1 ? step : 0;
}

bool Document::setGridStep(double cm) { return set_figure_grid_step(get_document_figure(core), cm) == 1; }

// ---------------------------------------------------------------------------
// Document settings.

QSize Document::pagePixelSize() {
    int width = 0, height = 0;
    // A failed query gives an explicit 0 x 0 size, not an invalid QSize.
    if (get_document_page_pixel_size(core, &width, &height) != 1) return QSize(0, 0);
    return QSize(width, height);
}

bool Document::setPageSize(double width, double height) {
    return dispatchIfDone(set_document_page_size(core, width, height));
}

bool Document::setTooltipsEnabled(bool on) {
    const int result = set_document_tooltips(core, on);
    // In player mode the display follows the setting at once. The change dispatch runs even when
    // the core refused the setting.
    if (isPlayerMode()) set_document_tooltip_display(core, on);
    processChanges();
    return result == 1;
}

bool Document::setBevelBlocks(bool on) {
    const int result = set_document_bevel_blocks(core, on);
    processChanges();
    return result == 1;
}

bool Document::tooltipDisplay() { return get_document_tooltip_display(core) == 1; }
bool Document::setTooltipDisplay(bool on) { return set_document_tooltip_display(core, on) == 1; }
bool Document::isAnimated() { return get_document_animated(core) == 1; }
bool Document::setAnimated(bool on) { return dispatchIfDone(set_document_animated(core, on)); }

bool Document::isLocked() {
    int locked = 0;
    return get_document_locked(core, &locked) == 1 && locked;
}

bool Document::setLocked(bool on) {
    const int result = set_document_locked(core, on);
    // In player mode text is always edited with one click; otherwise one-click editing follows the
    // lock.
    set_document_edit_text_one_click(core, isPlayerMode() ? 1 : on);
    clear_selection(core);
    processChanges();
    // Tool selection (setPointerTool) comes with the tool bars; the pointer is
    // the tool a lock change leaves.
    set_current_tool(core, TOOL_POINTER, 0, nullptr);
    // Two dispatches, one after the cleared selection and one after the tool change, so each shows
    // in turn. The result reported is only the lock's.
    processChanges();
    return result == 1;
}

bool Document::setSelectionAttribute(const AttributeValue &attribute, bool bracket) {
    const int result = set_current_attribute(core, &attribute, bracket ? 1 : 0);
    // A value some object refused is a failure, yet the others may have taken
    // it: the page and the panels follow what the core holds either way.
    processChanges();
    return result == 1;
}

// ---------------------------------------------------------------------------
// Undo.

void Document::createUndoPoint(bool keepSelectionState) { begin_undo_point(core, keepSelectionState ? 1 : 0); }
// Commits the step begun by createUndoPoint; the two are meant to be called as a pair around an
// edit.
void Document::registerUndoPoint() { commit_undo_point(core); }

bool Document::canUndo() {
    // While the choose tool is active there is no undo. In player mode, undo also needs the
    // document to allow it; in editing mode, only the core's history decides.
    if (isChooseTool()) return false;
    if (isPlayerMode() && get_document_undo_enabled(core) != 1) return false;
    return can_undo(core) == 1;
}

bool Document::canRedo() {
    if (isChooseTool()) return false;
    if (isPlayerMode() && get_document_undo_enabled(core) != 1) return false;
    return can_redo(core) == 1;
}

bool Document::undo() {
    // Going through canUndo applies the same tool and player rules as the menu state. A refused or
    // failed undo emits nothing.
    if (!canUndo() || undo_document(core) != 1) return false;
    Q_EMIT figureRestored();
    processChanges();
    return true;
}

bool Document::redo() {
    if (!canRedo() || redo_document(core) != 1) return false;
    Q_EMIT figureRestored();
    processChanges();
    return true;
}

// ---------------------------------------------------------------------------
// Arrangement: no dispatch; the next tick signals the change.

void Document::alignTop() { align_selection(core, ALIGN_TOP); }
void Document::alignBottom() { align_selection(core, ALIGN_BOTTOM); }
void Document::alignLeft() { align_selection(core, ALIGN_LEFT); }
void Document::alignRight() { align_selection(core, ALIGN_RIGHT); }
void Document::alignHorizontally() { align_selection(core, ALIGN_VERTICAL_CENTRES); }
void Document::alignVertically() { align_selection(core, ALIGN_HORIZONTAL_CENTRES); }
void Document::distributeHorizontally() { align_selection(core, DISTRIBUTE_HORIZONTALLY); }
void Document::distributeVertically() { align_selection(core, DISTRIBUTE_VERTICALLY); }
// Reordering, like alignment, leaves the dispatch to the next tick.
void Document::sendToFront() { reorder_selection(core, REORDER_TO_FRONT); }
void Document::sendToBack() { reorder_selection(core, REORDER_TO_BACK); }

// ---------------------------------------------------------------------------
// Listed objects.

QVector<int> Document::listedObjectIds(int index) {
    int id = 0, labelId = 0;
    if (get_listed_object_id(core, index, &id, &labelId) != 1) return QVector<int>();
    QVector<int> ids{id};
    // A label id of 0 means the object has no label, giving a one-element list; a failed lookup
    // gives an empty list.
    if (labelId) ids.append(labelId);
    return ids;
}

QVector<int> Document::listedObjectsPages() {
    int count = 0;
    int *pages = nullptr;
    if (get_listed_objects_pages(core, &count, &pages) != 1) return QVector<int>();
    QVector<int> result;
    for (int i = 0; i < count; ++i) result.append(pages[i]);
    // The caller owns the page block and releases it once it is copied; on failure there is
    // nothing to release.
    release_block(pages);
    return result;
}

bool Document::listedObjectStates(int index, int *values, int *applicable) {
    // The core takes the applicable mask before the values, the reverse of this method's
    // arguments.
    if (get_listed_object_states(core, index, applicable, values) != 1) return false;
    const int objectClass = get_listed_object_type(core, index);
    if (objectClass == CLASS_NUMBER || objectClass == CLASS_TIMER || objectClass == CLASS_EXPRESSION ||
        objectClass == CLASS_NUMBER_BUILT) {
        // Its label shows a number: its own hidden state changes nothing on
        // the page, so it neither reads as on nor is offered to be set.
        *values &= ~LISTED_HIDDEN;
        *applicable &= ~LISTED_HIDDEN;
    }
    return true;
}

bool Document::setListedObjectStates(int index, int values, int mask) {
    // Again the core's order is mask first, then values.
    return dispatchIfDone(set_listed_object_states(core, index, mask, values));
}

bool Document::listedObjectComment(int index, bool *hasComment, QString *text) {
    int has = 0;
    char *coreText = nullptr;
    if (get_listed_object_comment(core, index, &has, &coreText) != 1) return false;
    *hasComment = has != 0;
    *text = QString::fromUtf8(coreText ? coreText : "");
    // A null text from the core reads as empty. hasComment and text are written only when the
    // lookup succeeds.
    release_core_text(coreText);
    unescapeXmlText(*text);
    return true;
}

bool Document::setListedObjectComment(int index, const QString &text) {
    QString stored = text;
    escapeXmlText(stored);
    // The text is escaped before it is stored, so line breaks and tabs survive the figure text.
    return dispatchIfDone(set_listed_object_comment(core, index, stored.toUtf8().constData()));
}

QString Document::listedObjectQcmConfig(int index) {
    char *coreText = get_listed_object_mcq_config(core, index);
    const QString text = QString::fromUtf8(coreText ? coreText : "");
    release_core_text(coreText);
    return text;
}

bool Document::setListedObjectQcmConfig(int index, const QString &text) {
    // Unlike the comment setter, this one does not dispatch.
    return set_listed_object_mcq_config(core, index, text.toUtf8().constData()) == 1;
}

// A joined core text as a list: empty parts kept, no list for no text.
static QStringList takeCoreList(char *coreText) {
    QStringList list;
    // Split on commas with empty parts kept: "a,,b" gives three items, the middle one empty, and a
    // null text gives an empty list.
    if (coreText) list = QString::fromUtf8(coreText).split(QLatin1Char(','));
    release_core_text(coreText);
    return list;
}

QStringList Document::tokenClassNames() { return takeCoreList(get_document_object_classes(core)); }
QStringList Document::tokenPropertyNames() { return takeCoreList(get_document_property_names(core)); }

// The figure text drops control characters, so the comment box's line
// breaks and tabs travel as character references; a typed "&#10;" has its
// ampersand escaped and cannot be taken for one.
void Document::escapeXmlText(QString &text) {
    // Ampersands go first, so the entities added below are not escaped again. For example, a typed
    // "&#10;" is stored as "&amp;#10;".
    text.replace(QLatin1String("&"), QLatin1String("&amp;"));
    text.replace(QLatin1String("<"), QLatin1String("&lt;"));
    text.replace(QLatin1String(">"), QLatin1String("&gt;"));
    // CR LF and lone CR become LF before LF is encoded, so each break of any kind becomes a single
    // "&#10;".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1String("\n"), QLatin1String("&#10;"));
    text.replace(QLatin1String("\t"), QLatin1String("&#9;"));
}

void Document::unescapeXmlText(QString &text) {
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&#10;"), QLatin1String("\n"));
    text.replace(QLatin1String("&#9;"), QLatin1String("\t"));
    // "&amp;" is undone last, so "&amp;lt;" comes back as the typed "&lt;" and not as "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
}
