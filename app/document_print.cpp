// The Document's print command and SCORM export.
#include "app/document.h"

#include <QPrintDialog>
#include <QPrinter>

#include "panels/scorm_packer.h"

static const int PRINT_DIALOG_RESOLUTION = 300;

// The printer is kept, so that the choices of one print stay for the next.
void Document::print() {
    if (!printer) {
        printer = new QPrinter(QPrinter::HighResolution);
        printer->setPageOrientation(QPageLayout::Landscape);
    }
    QPrintDialog dialog(printer, parentWindow);
    if (dialog.exec() != QDialog::Accepted) return;
    printer->setResolution(PRINT_DIALOG_RESOLUTION);
    if (printer->isValid())
        Q_EMIT printRequest(printer);
    else
        warning("invalid_printer_error");
}

bool Document::exportScormFile() {
    ScormPacker packer(this, parentWindow);
    return packer.savePackage();
}
