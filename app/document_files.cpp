// The Document's file: opening with its options and checks, replacing the
// core document, saving (safely: the old file stays whole until the new one
// is), saving under a new name, publishing, reverting, closing back to a
// parent document, the file name and the read-only state.
#include "app/document.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include "app/application_services.h"
#include "app/document_file_io.h"
#include "core/base/core_arrays.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_scripts.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/document/document_xml_writer.h"
#include "core/document/pages.h"
#include "core/document/undo_history.h"
#include "core/model/figure_settings.h"

static const char VUV_EXTENSION[] = ".vuv";

// A filter text with "*" and the extension for its "%1" (a key without one,
// before the translator, stays as it is).
static QString fileFilter(const char *key, const QString &extension) {
    const QString text = QCoreApplication::translate("Document", key);
    return text.contains(QLatin1String("%1")) ? text.arg(QLatin1String("*") + extension) : text;
}
static const char RIDA_EXTENSION[] = ".rida";

// ---------------------------------------------------------------------------
// Messages.

void Document::setWaitCursor() {
    if (waitCursorSet) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursorSet = true;
}

void Document::restoreCursor() {
    if (!waitCursorSet) return;
    QApplication::restoreOverrideCursor();
    waitCursorSet = false;
}

void Document::warning(const char *key, const char *reason) {
    restoreCursor();
    QString detail;
    if (reason) {
        detail = QCoreApplication::translate("Document", reason);
        const QString file = QDir::toNativeSeparators(loadingFileName);
        const QString form = QCoreApplication::translate("Document", FILE_ERROR_DETAIL);
        // Before the string table is loaded the form is its bare key.
        if (!file.isEmpty())
            detail = form.contains(QLatin1String("%2")) ? form.arg(file, detail) : file + QLatin1String(": ") + detail;
    }
    DocumentPrompts::detail = detail;
    DocumentPrompts::ask(parentWindow, QMessageBox::Critical, QString::fromLatin1(key), QMessageBox::Ok,
                         QMessageBox::Ok);
    DocumentPrompts::detail.clear();
}

// Asks with the box's detail naming the file (FILE_CLOSE_DETAIL's "%1"; the
// bare name before the string table is loaded).
static int askNamingFile(QWidget *parent, QMessageBox::Icon icon, const char *key, const QString &file,
                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    const QString form = QCoreApplication::translate("Document", FILE_CLOSE_DETAIL);
    if (!file.isEmpty()) DocumentPrompts::detail = form.contains(QLatin1String("%1")) ? form.arg(file) : file;
    const int answer = DocumentPrompts::ask(parent, icon, QString::fromLatin1(key), buttons, defaultButton);
    DocumentPrompts::detail.clear();
    return answer;
}

// True, having said so, when another window's document has the file: a
// second window on one file would see its work replaced by whichever saves
// (or publishes onto it) last.
static bool refuseFileOfAnotherWindow(QWidget *parent, const QString &path, const Document *document) {
    if (!application_services::isFileOpenElsewhere(path, document)) return false;
    askNamingFile(parent, QMessageBox::Warning, FILE_OPEN_IN_OTHER_WINDOW, QDir::toNativeSeparators(path),
                  QMessageBox::Ok, QMessageBox::Ok);
    return true;
}

// Why the core's reader refused a text, by its DocumentReadError.
static const char *parseReason(int error) {
    switch (error) {
    case DOC_READ_NOT_WELL_FORMED: return FILE_REASON_NOT_XML;
    case DOC_READ_NOT_UTF8: return FILE_REASON_ENCODING;
    case DOC_READ_DOCTYPE: return FILE_REASON_DOCTYPE;
    case DOC_READ_TOO_DEEP: return FILE_REASON_TOO_DEEP;
    case DOC_READ_ATTRIBUTE_TOO_LONG: return FILE_REASON_VALUE_TOO_LONG;
    case DOC_READ_BAD_BASE64: return FILE_REASON_BAD_PICTURE;
    case DOC_READ_BAD_KEY: return FILE_REASON_BAD_MEDIA_KEY;
    case DOC_READ_BAD_STRUCTURE: return FILE_REASON_BAD_PAGES;
    case DOC_READ_BAD_NUMBER: return FILE_REASON_BAD_NUMBER;
    case DOC_READ_BAD_FIGURE: return FILE_REASON_BAD_FIGURE;
    case DOC_READ_NO_MEMORY: return FILE_REASON_NO_MEMORY;
    default: return FILE_REASON_NOT_XML;
    }
}

int Document::askSaveChanges(bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    return DocumentPrompts::ask(parentWindow, QMessageBox::Critical, QStringLiteral("file_not_recorded_error"),
                                buttons, QMessageBox::Yes);
}

static void activateWindowOf(QWidget *window) {
    if (window && !window->isActiveWindow()) {
        window->activateWindow();
        window->raise();
    }
}

// ---------------------------------------------------------------------------
// Loading.

// Names the file in the messages of a load while it lasts.
struct LoadingFileName {
    QString &name;
    LoadingFileName(QString &name, const QString &path) : name(name) { name = path; }
    ~LoadingFileName() { name.clear(); }
};

// A load under way; when the last ends, the scripts held meanwhile run from
// the event loop, once the caller has also named the document.
struct Document::LoadScope {
    Document &document;
    explicit LoadScope(Document &document) : document(document) { ++document.loadDepth; }
    ~LoadScope() {
        if (--document.loadDepth == 0 && (document.carriedChanges & CHANGE_HOST_ACTIONS)) {
            Document *target = &document;
            QTimer::singleShot(0, target, [target] { target->processChanges(); });
        }
    }
};

bool Document::loadFile(const QString &path, int options) {
    LoadScope loading(*this);
    LoadingFileName naming(loadingFileName, path);
    activateWindowOf(parentWindow);
    if (!QFileInfo::exists(path)) {
        warning(FILE_OPEN_ERROR, FILE_REASON_MISSING);
        return false;
    }
    if ((options & OPEN_SET_CURRENT_DIR) && !application_services::workingDirectoryFixed())
        QDir::setCurrent(QFileInfo(path).absolutePath());
    if (options & OPEN_PUSH_PARENT) {
        for (int i = 0; i < parentDocuments.size(); ++i) {
            if (parentDocuments[i].fileName != path) continue;
            // Back to a document of the chain: the chain ends there.
            while (parentDocuments.size() > i) parentDocuments.removeLast();
            options = 0x01;
            break;
        }
    }

    // Taken before the bytes are read: a file changed while it is read then
    // counts as changed since, and no write-back of the document puts the
    // older one over it.
    const FileStamp stamp = fileStampOf(path);
    QByteArray xml;
    const char *reason = nullptr;
    if (const char *error = readDocumentBytes(path, &xml, &reason)) {
        warning(error, reason);
        return false;
    }
    if (isVuvName(path)) {
        const VuvFacts facts = inspectVuvXml(xml, false);
        if (facts.versionCount != 1) {
            warning(FILE_FORMAT_ERROR, vuvContentReason(xml, facts));
            return false;
        }
        // No is the default: Return must not drop the pupil's work, which the
        // next write-back would replace with the original.
        if ((options & OPEN_OFFER_RESET) && facts.copyCount == 1 && facts.copyDifferent == QLatin1String("true") &&
            DocumentPrompts::ask(parentWindow, QMessageBox::Question, QStringLiteral("file_reset"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes) {
            setWaitCursor();
            const VuvFacts copy = inspectVuvXml(xml, true);
            int length = 0;
            char *rebuilt = nullptr;
            if (copy.copyCount == 1 && !copy.copyText.isEmpty())
                rebuild_document_from_copy(copy.copyText.constData(), &length, &rebuilt);
            restoreCursor();
            if (!rebuilt) {
                warning("file_reset_error");
                return false;
            }
            xml = QByteArray(rebuilt, length);
            core_free(rebuilt);
        }
    }

    const int previousPage = get_current_page_number(core);
    // A document never saved has no file to come back to: a way back named
    // after it would only ever answer that its file cannot be opened.
    const bool previousHasFile = !untitled && !currentFileName.isEmpty();
    const int loadedBefore = coresLoaded;
    if (!finishLoading(xml.size(), xml.constData(), false)) return false;
    ++filesOpened;
    // Another file opened while a box of this load was up is what the window
    // now shows, under its own name: naming it after this file would let the
    // next write-back put it there. The window has a document loaded all the
    // same, which is what the caller asks.
    if (coresLoaded != loadedBefore + 1) return true;
    if (options & OPEN_PUSH_PARENT) {
        if (previousHasFile) parentDocuments.append(ParentDocument{currentFileName, previousPage});
    } else if (options & OPEN_CLEAR_PARENTS) {
        parentDocuments.clear();
    }
    Q_EMIT parentDocumentsChanged();
    setFileName(path);
    fileStamp = stamp;
    updateReadOnly();
    dropQueuedReopens();
    application_services::addRecentFile(path);
    return true;
}

bool Document::finishLoading(int size, const char *xml, bool keepCopy) {
    LoadScope loading(*this);
    setWaitCursor();
    if (!parseDocument(size, xml, keepCopy)) {
        restoreCursor();
        return false;
    }
    untitled = false;
    // A new document starts in silence. The page its load made current is
    // signalled at the next pass, but it is no turn that stops sounds then:
    // that would silence what a script plays once the document is in
    // (reset_document, then play_sound).
    sounds.stopAllSounds();
    carriedChanges |= take_document_changes(core);
    Q_EMIT documentLoaded();
    Q_EMIT toolbarChanged();
    restoreCursor();
    if (damagedImagesRead > 0) {
        // Opened all the same; the user learns why pictures are missing.
        askNamingFile(parentWindow, QMessageBox::Warning, FILE_DAMAGED_PICTURES,
                      QDir::toNativeSeparators(loadingFileName), QMessageBox::Ok, QMessageBox::Ok);
    }
    return true;
}

bool Document::parseDocument(int size, const char *xml, bool keepCopy) {
    CoreDocument *fresh = create_document();
    if (!fresh) return false;
    activateWindowOf(parentWindow);
    if (isPlayerMode()) set_document_pages_browser(fresh, 1);
    int error = DOC_READ_OK;
    damagedImagesRead = 0;
    if (load_document_xml_report(fresh, size, xml, &error, &damagedImagesRead) <= 0) {
        free_document(fresh);
        warning("file_parse_error", parseReason(error));
        return false;
    }
    if (keepCopy) take_document_copy(fresh, core);
    // A text edited in place ends while its figure and the view's editor
    // still serve it: freeing the figure would end it through both.
    commit_document_text_edit(core);
    free_document(core);
    core = fresh;
    ++coresLoaded;
    configureCore(true);
    int width = 0, height = 0;
    get_document_page_pixel_size(core, &width, &height);
    set_figure_origin(get_document_figure(core), width / 2, height / 2);
    return true;
}

// ---------------------------------------------------------------------------
// Saving.

// A number typed into a panel's box is taken when the box loses the focus or
// on Return. A save from a shortcut, the menu or the tool bar leaves the
// focus where it is: the box is left and entered again at once, so that what
// is written holds the number the box shows.
void Document::takeTypedNumber() {
    auto *box = qobject_cast<QAbstractSpinBox *>(QApplication::focusWidget());
    if (!box) return;
    box->clearFocus();
    box->setFocus(Qt::OtherFocusReason);
}

bool Document::writeFile(const QString *name, const QString *publishTarget) {
    const bool publishing = publishTarget != nullptr;
    const QString target = name ? *name : currentFileName;
    // The read-only state is that of the document's own file: saving under
    // another name is how a read-only document is kept.
    if (!publishing && readOnly && target == currentFileName) return false;
    // During a load the core may already be the opened document while the
    // name is still the previous file's (a box the load shows deactivates a
    // write-back window): nothing is written until the two agree again.
    if (!loadingFileName.isEmpty()) return false;
    setWaitCursor();
    const bool vuv = isVuvName(target);
    takeTypedNumber();
    // A token gliding back from a refused drop is kept where it comes to rest.
    finish_returning_tokens(core);
    int length = 0;
    char *text = nullptr;
    if (save_document_xml(core, &length, &text, vuv && !isPlayerMode(), vuv, publishing) != 1 || !text) {
        restoreCursor();
        return false;
    }
    const QByteArray xml = QByteArray::fromRawData(text, length);
    // Compression answers nothing when memory runs out: an empty file is no
    // document, and is never written for one. Nor is a document that opening
    // would refuse as too large: the file in place stays as it was, and the
    // failure is told, where a success would leave nothing that opens.
    // (Pictures are kept as PNG and a .vuv file holds a second, encoded copy
    // of the document: a few large photographs reach the caps.)
    const DocumentSizeCaps &caps = documentSizeCaps();
    const bool tooLong = vuv && xml.size() > caps.xmlBytes;
    const QByteArray bytes = tooLong ? QByteArray() : vuv ? compressDocumentXml(xml) : xml;
    const bool written = !bytes.isEmpty() && bytes.size() <= caps.fileBytes && writeFileSafely(target, bytes);
    if (written) {
        if (!isPlayerMode()) store_pages_view_angles(core);
        if (!publishing) {
            // The file now carries a new original copy: a reset goes back to
            // it, as it would once the file is opened again.
            if (vuv && !isPlayerMode()) keep_written_document_copy(core, length, text);
            mark_document_saved(core);
            untitled = false;
            // Saved as, the file is the document's from now on.
            fileStamp = fileStampOf(target);
            // The window's modified mark follows the saved state at once;
            // the dispatch learns it was told, or a setting changed next
            // (which changes no page) would leave the mark off.
            signalledModified = false;
            Q_EMIT documentChanged();
        }
        application_services::addRecentFile(target);
    }
    core_free(text);
    restoreCursor();
    return written;
}

bool Document::writeBack() {
    // A document with nothing changed since it was read or written has only
    // its page to write back: over a file that another program has saved
    // since (the teacher's new version of the activity), it would put the
    // old document back. A file gone from its place is written again.
    if (is_document_modified(core) != 1) {
        const FileStamp now = fileStampOf(currentFileName);
        if (now.exists && now != fileStamp) return false;
    }
    return writeFile(nullptr, nullptr);
}

// A name typed without the document's extension gets it: written without it,
// the file would be missing from the open dialog's list, and a published copy
// would not be compressed. Empty when the user would rather choose again.
static QString completedSaveName(QWidget *parent, const QString &choice, const QString &extension, bool vuvOnly) {
    QStringList kept{QLatin1String(VUV_EXTENSION)};
    if (!vuvOnly) kept << QLatin1String(RIDA_EXTENSION);
    return DocumentPrompts::completedName(parent, choice, extension, kept);
}

bool Document::saveFile() {
    if (!currentFileName.isEmpty() && !untitled) {
        if (writeFile(nullptr, nullptr)) return true;
        if (askSaveChanges(false) != QMessageBox::Yes) return false;
    }
    return saveasFile();
}

bool Document::saveasFile() {
    // The clock stops while the dialog is open.
    const bool wasActive = active;
    if (active) pauseAnimation();
    active = false;

    const bool player = application_services::editionFlags() & WINDOW_PLAYER;
    const QString extension = QLatin1String(player ? VUV_EXTENSION : RIDA_EXTENSION);
    const QString filter = fileFilter(player ? "vuv_file_filter" : "rida_file_filter", extension);
    QString proposed = untitled ? QDir::currentPath() + QLatin1Char('/') + currentFileName + extension
                                : currentFileName;
    bool saved = false;
    for (;;) {
        const QString typed =
            DocumentPrompts::saveFileName(parentWindow, QStringLiteral("file_saveas_title"), proposed, filter);
        if (typed.isEmpty()) break;
        const QString choice = completedSaveName(parentWindow, typed, extension, false);
        if (choice.isEmpty()) {
            proposed = typed;
            continue;
        }
        if (refuseFileOfAnotherWindow(parentWindow, choice, this)) {
            proposed = choice;
            continue;
        }
        if (!application_services::workingDirectoryFixed()) QDir::setCurrent(QFileInfo(choice).absolutePath());
        if (writeFile(&choice, nullptr)) {
            setFileName(choice);
            updateReadOnly();
            saved = true;
            break;
        }
        if (askSaveChanges(false) != QMessageBox::Yes) break;
        proposed = choice;
    }

    // Resumed on every way out, a cancelled dialog too.
    if (wasActive) {
        resumeAnimation();
        active = true;
    }
    return saved;
}

bool Document::publishFile(QString targetProductID) {
    const QString filter = fileFilter("vuv_file_filter", QLatin1String(VUV_EXTENSION));
    QSettings settings;
    for (;;) {
        QString proposed;
        if (untitled) {
            QString folder = settings.value(QStringLiteral("publishDir")).toString();
            if (folder.isEmpty()) folder = QDir::currentPath();
            proposed = folder + QLatin1Char('/') + currentFileName + QLatin1String(VUV_EXTENSION);
        } else {
            const QFileInfo info(currentFileName);
            proposed = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(VUV_EXTENSION);
        }
        const QString typed =
            DocumentPrompts::saveFileName(parentWindow, QStringLiteral("file_publish_title"), proposed, filter);
        if (typed.isEmpty()) return false;
        const QString choice = completedSaveName(parentWindow, typed, QLatin1String(VUV_EXTENSION), true);
        if (choice.isEmpty()) continue;
        if (refuseFileOfAnotherWindow(parentWindow, choice, this)) continue;
        if (writeFile(&choice, &targetProductID)) {
            settings.setValue(QStringLiteral("publishDir"), QFileInfo(choice).absolutePath());
            // Published over its own file, the document is no longer what
            // its file holds (the copy leaves out the media no object uses):
            // closing must ask, or those would be lost unsaved.
            const QString own = untitled ? QString() : QFileInfo(currentFileName).canonicalFilePath();
            if (!own.isEmpty() && QFileInfo(choice).canonicalFilePath() == own) {
                core->settings_modified = 1;
                Q_EMIT documentChanged();
            }
            return true;
        }
        if (askSaveChanges(true) != QMessageBox::Yes) return false;
    }
}

bool Document::revertFile(int openOptions) {
    if (untitled || currentFileName.isEmpty()) return false;
    activateWindowOf(parentWindow);
    if ((flags & WINDOW_WRITE_BACK) || check_document_differs(core) != 1) return false;
    // "%1" of the text is the file's name; the key stands for the text until
    // the translator is built.
    if (DocumentPrompts::ask(parentWindow, QMessageBox::Warning, QStringLiteral("file_revert_text"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return false;
    loadFile(currentFileName, openOptions);
    return true;
}

bool Document::revertFile() { return revertFile(OPEN_OFFER_RESET | 0x01); }

bool Document::close() {
    if (parentDocuments.isEmpty()) {
        if (!parentWindow) return false;
        parentWindow->close();
        return true;
    }
    const ParentDocument entry = parentDocuments.takeLast();
    // The application answers true once it tried, loaded or not; only a new
    // core tells that the parent is back. One that did not open (or a close
    // the user cancelled) leaves the document, its page and its way back as
    // they were.
    const CoreDocument *shown = core;
    const bool tried = application_services::openFile(entry.fileName, 0x01, this);
    if (core == shown) {
        // In the player the close button is the only way out: a parent that
        // was tried and did not open (the user was told) must not make every
        // later close fail too. A close the user refused keeps the way back.
        if (isPlayerMode() && tried) {
            Q_EMIT parentDocumentsChanged();
            return false;
        }
        parentDocuments.append(entry);
        return false;
    }
    // Back at the page it showed. What the reload and that page's entry
    // script queued for the host goes (their commands on the page's objects
    // have run): an open_document that opened this document would open it
    // again at once, and the close button, the player's only way out, would
    // never let the pupil leave.
    if (get_current_page_number(core) != entry.page) {
        clear_selection(core);
        set_current_page(core, entry.page, 1);
    }
    take_pending_host_actions(core, 0);
    carriedChanges &= ~uint32_t(CHANGE_HOST_ACTIONS);
    processChanges();
    return true;
}

bool Document::confirmClose() {
    // A number being typed into a panel's box, and a text being typed in
    // place, count only once taken: taken now, they are part of what the
    // question saves or drops (a quit from the keyboard leaves the focus
    // where it is).
    takeTypedNumber();
    if (commit_document_text_edit(core) == 1) processChanges();
    // So is a script being edited in an action dialog of this document: the
    // dialog would go with the window, or with the document replaced.
    applyEditedDialogs();
    const bool hasFile = !untitled && !currentFileName.isEmpty();
    // A token still held when the work is written back is put down first:
    // written where the pointer held it, it would lie in a box without
    // belonging to it.
    if ((flags & WINDOW_WRITE_BACK) && hasFile && end_document_pointer_press(core) == 1) processChanges();
    const bool modified = is_document_modified(core) == 1;
    if (modified && (flags & WINDOW_WRITE_BACK) && hasFile) {
        // Written back without a question, in a window that never asks too;
        // but a write that fails (not a read-only document, meant to stay
        // unwritten) must not lose the pupil's work without a word.
        if (writeFile(nullptr, nullptr) || readOnly) return true;
        switch (DocumentPrompts::ask(parentWindow, QMessageBox::Critical, QStringLiteral("file_not_recorded_error"),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                     QMessageBox::Cancel)) {
        case QMessageBox::Yes: return saveasFile();
        case QMessageBox::No: return true;
        default: return false;
        }
    }
    if (modified && !(flags & WINDOW_NEVER_ASK)) {
        // Quitting asks window after window: the one asking comes to the
        // front and the box names its document, so that the answer is never
        // given for whichever window happens to be on top.
        activateWindowOf(parentWindow);
        const QString name = hasFile ? QDir::toNativeSeparators(currentFileName) : currentFileName;
        const int answer = askNamingFile(parentWindow, QMessageBox::Warning, "confirm_on_close", name,
                                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                         QMessageBox::Cancel);
        switch (answer) {
        case QMessageBox::Save: return saveFile();
        case QMessageBox::Discard: return true;
        default: return false;
        }
    }
    if (!hasFile) return true;
    if (flags & WINDOW_WRITE_BACK) writeBack();
    return true;
}

// ---------------------------------------------------------------------------
// Name and read-only state.

void Document::setFileName(const QString &name) {
    currentFileName = name;
    if (name.isEmpty()) parentDocuments.clear();
    Q_EMIT documentNameChanged();
}

QString Document::documentName() const {
    if (currentFileName.isEmpty()) return QString();
    return QFileInfo(currentFileName).completeBaseName();
}

QString Document::documentDir() const {
    if (untitled || currentFileName.isEmpty()) return QString();
    return QFileInfo(currentFileName).absolutePath();
}

void Document::updateReadOnly() {
    bool state = false;
    if (!currentFileName.isEmpty() && !untitled) {
        if (isPlayerMode() && !isVuvName(currentFileName)) {
            state = true;   // a player never writes .rida files
        } else {
            const QFileInfo info(currentFileName);
            state = info.exists() && !info.isWritable();
        }
    }
    if (state == readOnly) return;
    readOnly = state;
    Q_EMIT documentNameChanged();
}
