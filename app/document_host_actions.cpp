// The Document's side of the host actions: what each queued command asks of
// this document, its window and the application.
#include <cstring>

#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>

#include "app/application_services.h"
#include "app/document.h"
#include "app/host_actions.h"
#include "core/document/core_document.h"
#include "core/document/document_input.h"
#include "core/document/document_scripts.h"
#include "core/document/document_settings.h"
#include "core/document/document_xml_reader.h"
#include "core/base/core_arrays.h"
#include "core/base/core_memory.h"
#include "core/model/figure.h"

namespace {
// Print resolution of print_page, in dots per inch.
const int PRINT_RESOLUTION = 300;

// The original just put back is what another reset would bring back: a
// reset its own page entry queued is dropped, or an original opening on a
// page that starts the document again would be started again for ever.
// Drops the queued host commands of that name that `drops` picks.
template <typename Drops> void dropQueuedCommands(CoreDocument *core, const char *command, Drops drops) {
    PtrArray *queue = core->pending_host_actions;
    for (int i = get_ptr_array_count(queue) - 1; i >= 0; --i) {
        ActionScript *script = static_cast<ActionScript *>(get_ptr_array_item(queue, i));
        const char *name = get_action_command_name(script, 0);
        if (!name || strcmp(name, command) != 0 || !drops(script)) continue;
        remove_ptr_array_at(i, queue);
        free_action_script(script);
    }
}

void dropQueuedResets(CoreDocument *core) {
    dropQueuedCommands(core, "reset_document", [](ActionScript *) { return true; });
}

class DocumentHostTarget : public HostActionTarget {
public:
    DocumentHostTarget(Document &document, QWidget *window) : document(document), window(window) {}

    HostDocumentPlace documentPlace() const override { return {document.fileName(), document.isUntitled()}; }
    QWidget *hostWindow() const override { return window; }
    bool openDocument(const QString &name, int options) override {
        return application_services::openFile(name, options, &document);
    }
    void closeDocument() override { document.close(); }
    void resetDocument() override {
        if (check_document_differs(document.coreDocument()) != 1)
            return;
        // Whether there is a copy at all, without decoding it: it is decoded
        // once, after the question, which may save a new one.
        if (get_ptr_array_count(document.coreDocument()->stored_copy) == 0)
            return;
        // An author trying a button out would lose the unsaved work with no
        // undo: asked first, as when another document comes into the window.
        // A pupil starts again at once. Saved now, the file holds a new
        // original, which the reset then goes back to.
        if (!document.isPlayerMode() && !document.confirmClose())
            return;
        const QByteArray copy = document.originalCopy();
        if (!copy.isEmpty() && document.finishLoading(copy.size(), copy.constData(), true))
            dropQueuedResets(document.coreDocument());
    }
    void printPage(bool portrait) override {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(PRINT_RESOLUTION);
        printer.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
        // Where no printer is set up, the printer falls back to a PDF writer
        // without a file, which reports itself valid but cannot be opened.
        const bool nowhere = printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty();
        if (printer.isValid() && !nowhere)
            Q_EMIT document.printRequest(&printer);
        else
            document.warning("invalid_default_printer_error");
    }
    SoundMap &soundMap() override { return document.soundMap(); }

private:
    Document &document;
    QWidget *window;
};
}  // namespace

// A page entered by a load that opens the document itself (a page meant to
// start it again), or one of the documents on its way back (two documents
// whose first pages open each other), would have that document loaded at
// once, which opens this one again: documents would be loaded for ever, the
// work in them going with each load, and an author could never open them to
// mend the scripts. The document just loaded is already what the first would
// bring, and the way back is the close button's: such an open, queued by the
// load, is dropped. Opened later by a click, a document still comes in again.
void Document::dropQueuedReopens() {
    const QString own = QFileInfo(currentFileName).canonicalFilePath();
    if (!core->pending_host_actions || untitled || own.isEmpty()) return;
    QStringList loaded(own);
    for (const ParentDocument &parent : parentDocuments) {
        const QString name = QFileInfo(parent.fileName).canonicalFilePath();
        if (!name.isEmpty()) loaded << name;
    }
    const HostDocumentPlace place = {currentFileName, untitled};
    dropQueuedCommands(core, "open_document", [&](ActionScript *script) {
        const QString target = hostDocumentName(hostActionArgument(script, 0), place);
        return !target.isEmpty() && loaded.contains(QFileInfo(target).canonicalFilePath());
    });
}

QByteArray Document::originalCopy() {
    int length = 0;
    char *bytes = nullptr;
    if (!get_document_copy(core, &length, &bytes) || !bytes)
        return QByteArray();
    QByteArray copy(bytes, length);
    release_block(bytes);
    return copy;
}

void Document::runHostAction(ActionScript *script) {
    DocumentHostTarget target(*this, parentWindow);
    ::runHostAction(script, target, QGuiApplication::queryKeyboardModifiers());
    // A box raised during a press takes its release: when the button is up
    // again the press is ended where it began, or the core would stay pressed
    // and swallow the next click.
    Figure *figure = get_document_figure(core);
    if (figure && figure->pointer.pressed && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        document_pointer_release(core, 1, 0, pressX, pressY);
}
