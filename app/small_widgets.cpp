// The tab button and the text view (see small_widgets.h).
#include "app/small_widgets.h"

#include <QBitmap>
#include <QListWidget>
#include <QPainter>

#include "app/document.h"
#include "core/document/core_document.h"
#include "core/document/document_xml_writer.h"
#include "core/document/undo_history.h"
#include "core/base/core_arrays.h"
#include "core/model/text_editing.h"

TabButton::TabButton(QWidget *parent, const QIcon &icon) : QWidget(parent), icon(icon) { setState(false); }

void TabButton::setState(bool on) {
    state = on;
    QSize largest;
    for (const QSize &size : icon.availableSizes(QIcon::Normal, on ? QIcon::On : QIcon::Off))
        if (size.width() * size.height() > largest.width() * largest.height()) largest = size;
    picture = largest.isValid() ? icon.pixmap(largest, QIcon::Normal, on ? QIcon::On : QIcon::Off) : QPixmap();
    // Transparent parts of the picture are not part of the button.
    if (!picture.isNull() && picture.hasAlphaChannel())
        setMask(picture.mask());
    else
        clearMask();
    resize(picture.size());
    updateGeometry();
    update();
}

QSize TabButton::sizeHint() const { return picture.size(); }

void TabButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
}

void TabButton::mousePressEvent(QMouseEvent *) { Q_EMIT buttonPressed(); }

TextView::TextView(Document *document, QWidget *parent)
    : QDockWidget(QStringLiteral("TextView Debug"), parent), document(document), lines(new QListWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setContentsMargins(0, 0, 0, 0);
    setWidget(lines);
    connect(document, &Document::documentChanged, this, &TextView::updateView);
    updateView();
}

void TextView::updateView() {
    CoreDocument *core = document->coreDocument();
    // Writing the XML would end a text edited in place, or split a drag, as
    // an undo step, so that each edit ended as it began: the list waits for
    // the edit's end.
    if (is_text_editing(get_document_figure(core)) || has_open_undo_point(core)) return;
    int length = 0;
    char *text = nullptr;
    if (save_document_xml(core, &length, &text, 0, 0, 0) != 1 || !text) return;
    QString xml = QString::fromUtf8(text, length);
    core_free(text);
    xml.replace(QLatin1Char('\t'), QLatin1Char(' '));
    lines->clear();
    lines->addItems(xml.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}
