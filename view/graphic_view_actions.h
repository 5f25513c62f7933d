// The page view's small pure rules: where a popup opens beside the pointer,
// and how a page is laid on a printer's page; and the palette shown while
// objects are chosen for a command.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QPrinter;
class ViewDocument;

// A popup of the given size at the pointer, moved to the left of or above the
// pointer when it would pass the work area's right or bottom edge.
QPoint popupPosition(const QPoint &pointer, const QSize &size, const QRect &workArea);

// A page of wcm × hcm centimetres on a printer of dpi dots per inch whose
// printable area is pageRect: shrunk to fit (never enlarged), centred across,
// and down only in landscape. The page is drawn from a picture of pixmapSize
// pixels (300 dots per inch, shrunk alike) into target. ok is false, with
// nothing else set, for sizes that are not finite and above 0, an empty
// printable area, or a picture that would be empty or larger than
// MAX_PRINT_PIXELS.
struct PrintLayout {
    bool ok = false;
    QRect target;
    QSize pixmapSize;
};
enum { MAX_PRINT_PIXELS = 1 << 26 };
PrintLayout printLayout(double wcm, double hcm, int dpi, const QRect &pageRect, bool landscape);

// The picture drawn into target on one page of the PDF file that printer
// writes to, with its page layout, resolution and colour mode; the file is
// replaced whole or left as it was. False when the page or the file could
// not be written.
bool printToPdfFile(const QPrinter &printer, const QRect &target, const QPixmap &picture);

// The small window shown while the objects of a command are chosen on the
// page: OK ends the choice, cancel returns to the pointer; it closes (and
// goes) when the tool is no longer a choose tool.
class ChoosePalette : public QWidget {
    Q_OBJECT
public:
    ChoosePalette(ViewDocument *document, QWidget *parent);

public Q_SLOTS:
    void onToolChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ViewDocument *document;
};
