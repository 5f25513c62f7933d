// The colour picker (see palette.h).
#include "ui_base/palette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char PICTURE[] = ":/resources/bitmaps/palette.png";
const char PICK_MAP[] = ":/resources/bitmaps/palette_mask.png";
const int ALPHA_MAX = 255;

// A point is pickable only inside the map and only where its pixel is fully opaque; anything less,
// such as an anti-aliased edge, picks nothing.
bool pickable(const QImage &map, const QPoint &at) { return map.valid(at) && qAlpha(map.pixel(at)) == 255; }
}  // namespace

// ---------------------------------------------------------------------------
// PaletteLabel

PaletteLabel::PaletteLabel(QWidget *parent) : QLabel(parent) {
    // The label takes the keyboard focus itself (strong focus), since the arrow keys and Return
    // act on its cells.
    setMouseTracking(true);
    // Label coordinates are picture coordinates: no frame, no margin, the
    // picture at the top-left corner.
    setFrameShape(QFrame::NoFrame);
    setMargin(0);
    setContentsMargins(0, 0, 0, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
}

void PaletteLabel::setMaskImage(const QImage &image) {
    // Converted to 32-bit ARGB so that pixel() always carries an alpha channel, whatever format
    // the file loaded in; a picture without alpha then reads as opaque everywhere.
    maskImage = image.convertToFormat(QImage::Format_ARGB32);
    findCells();
    // Cell indices change with a new map, so the keyboard position is dropped rather than left
    // pointing at a different cell.
    cell = -1;
}

// The cells are the opaque regions of the pick map, in rows by their centres.
void PaletteLabel::findCells() {
    cells.clear();
    const int w = maskImage.width(), h = maskImage.height();
    // One flag per pixel, so that each pixel joins at most one region and the scan stays linear in
    // the picture's size.
    QVector<char> seen(w * h, 0);
    struct Found {
        QRect box;
    };
    QVector<Found> found;
    QVector<QPoint> stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each unseen opaque pixel starts a region: a fill over its four neighbours that takes
            // only pixels of exactly the same colour, so two touching cells of different colours
            // stay apart.
            if (seen[y * w + x] || qAlpha(maskImage.pixel(x, y)) != 255) continue;
            const QRgb colour = maskImage.pixel(x, y);
            QRect box(x, y, 1, 1);
            stack.append(QPoint(x, y));
            seen[y * w + x] = 1;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                box = box.united(QRect(p, QSize(1, 1)));
                const QPoint next[] = {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)};
                for (const QPoint &q : next) {
                    if (!maskImage.valid(q) || seen[q.y() * w + q.x()] || maskImage.pixel(q) != colour) continue;
                    seen[q.y() * w + q.x()] = 1;
                    stack.append(q);
                }
            }
            found.append({box});
        }
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.box.center().y() < b.box.center().y();
    });
    // Cells sorted by centre height are grouped into rows: a cell starts a new row when its centre
    // lies more than half its own height below the first centre of the current row. For cells 28
    // high centred at 14, 20 and 44: 20 − 14 = 6 stays in row 0, 44 − 14 = 30 opens row 1. The
    // −1000 makes the first cell always open row 0.
    int row = -1, rowY = -1000;
    for (const Found &f : found) {
        const int y = f.box.center().y();
        if (y - rowY > f.box.height() / 2) {
            ++row;
            rowY = y;
        }
        cells.append({f.box.center(), row});
    }
    std::sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.centre.x() < b.centre.x();
    });
}

void PaletteLabel::mousePressEvent(QMouseEvent *event) {
    QLabel::mousePressEvent(event);
    // Sent on every press, even beside the cells, so that the gesture opens and its release always
    // has a start to close.
    Q_EMIT mousePressed();
    if (pickable(maskImage, event->pos())) Q_EMIT colorSelected(maskImage.pixel(event->pos()));
}

void PaletteLabel::mouseMoveEvent(QMouseEvent *event) {
    QLabel::mouseMoveEvent(event);
    // Only drags with the left button pick colours; plain hovering does nothing.
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->pos();
    if (maskImage.valid(at)) {
        if (pickable(maskImage, at)) Q_EMIT colorSelected(maskImage.pixel(at));
        return;
    }
    // Out of the picture: back to the colour the host last set.
    Q_EMIT colorSelected(defaultColor.isValid() ? defaultColor.rgb() : qRgb(0, 0, 0));
}

void PaletteLabel::mouseReleaseEvent(QMouseEvent *) { Q_EMIT mouseReleased(); }

void PaletteLabel::moveCell(int rowStep, int columnStep) {
    if (cells.isEmpty()) return;
    // The first arrow key only shows the first cell; it does not move yet.
    if (cell < 0) {
        cell = 0;
        update();
        return;
    }
    const int row = cells[cell].row;
    int column = 0;
    // The column is how many cells of the same row come before the current one in reading order.
    for (int i = cell - 1; i >= 0 && cells[i].row == row; --i) ++column;
    const int lastRow = cells.last().row;
    const int targetRow = qBound(0, row + rowStep, lastRow);
    QVector<int> inRow;
    for (int i = 0; i < cells.size(); ++i) {
        if (cells[i].row == targetRow) inRow.append(i);
    }
    if (inRow.isEmpty()) return;
    // Rows may hold different numbers of cells, so the column is clamped to the target row: from
    // column 5 going up into a row of 4 cells lands on column 3. Row steps past the top or bottom
    // stay on the first or last row.
    cell = inRow[qBound(0, column + columnStep, inRow.size() - 1)];
    update();
}

void PaletteLabel::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left: moveCell(0, -1); return;
    case Qt::Key_Right: moveCell(0, 1); return;
    case Qt::Key_Up: moveCell(-1, 0); return;
    case Qt::Key_Down: moveCell(1, 0); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (cell >= 0 && pickable(maskImage, cells[cell].centre)) Q_EMIT colorSelected(maskImage.pixel(cells[cell].centre));
        return;
    default: QLabel::keyPressEvent(event); return;
    }
}

void PaletteLabel::focusInEvent(QFocusEvent *event) {
    QLabel::focusInEvent(event);
    // Gaining focus, for instance from a menu through the focus proxy, puts the keyboard on the
    // first cell, so the frame shows at once.
    if (cell < 0 && !cells.isEmpty()) cell = 0;
    update();
}

void PaletteLabel::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    if (!hasFocus() || cell < 0) return;
    // The keyboard's cell: a frame around it.
    QPainter painter(this);
    const QPoint c = cells[cell].centre;
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // A frame of 22 by 28 pixels centred on the cell, in the style's highlight colour.
    painter.drawRect(QRect(c - QPoint(11, 14), QSize(22, 28)));
}

// ---------------------------------------------------------------------------
// PaletteButton

PaletteButton::PaletteButton(QWidget *parent) : QToolButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// ---------------------------------------------------------------------------
// Palette

Palette::Palette(QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    button = new PaletteButton(this);
    layout->addWidget(button, 0);
    label = new PaletteLabel(this);
    const QPixmap picture(QString::fromLatin1(PICTURE));
    label->setPixmap(picture);
    // Fixed at the picture's size, so that label coordinates and map coordinates stay the same
    // pixels.
    label->setFixedSize(picture.size());
    label->setMaskImage(QImage(QString::fromLatin1(PICK_MAP)));
    layout->addWidget(label, 0);
    slider = new PaletteSlider(this);
    slider->setMinimum(0);
    slider->setMaximum(ALPHA_MAX);
    layout->addWidget(slider, 0);
    // Focusable, so that a menu holding the picker gives it the keys; the
    // cells take them.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(label);

    // Every emitted change repaints the button; setColor, which emits nothing, calls the slot
    // directly.
    connect(this, &Palette::colorChanged, this, &Palette::onColorChanged);
    connect(label, &PaletteLabel::colorSelected, this, &Palette::onRgbChanged);
    // The gesture brackets go through one gate, so that each start has
    // exactly one finish.
    connect(label, &PaletteLabel::mousePressed, this, &Palette::startGesture);
    connect(label, &PaletteLabel::mouseReleased, this, &Palette::finishGesture);
    connect(slider, &QSlider::valueChanged, this, &Palette::onAlphaChanged);
    connect(slider, &QSlider::sliderPressed, this, &Palette::startGesture);
    connect(slider, &QSlider::sliderReleased, this, &Palette::finishGesture);
    connect(button, &QToolButton::clicked, this, &Palette::onColorButtonClicked);
}

void Palette::startGesture() {
    // The guard keeps a second press (on the slider after the cells, say) from opening a second
    // bracket.
    if (gestureOpen) return;
    gestureOpen = true;
    Q_EMIT colorChangeStarted();
}

void Palette::finishGesture() {
    if (!gestureOpen) return;
    gestureOpen = false;
    Q_EMIT colorChangeFinished();
}

void Palette::setColor(QColor newColor) {
    // While set, the slider's valueChanged from setValue reaches onAlphaChanged and returns
    // without emitting, so showing a colour is never reported as a change.
    updating = true;
    mixedRgb = false;
    color = newColor;
    slider->setValue(newColor.alpha());
    // A later drag out of the picture falls back to this colour.
    label->defaultColor = newColor;
    onColorChanged(newColor);
    updating = false;
}

void Palette::setMixedColor(int alpha) {
    updating = true;
    QPalette mixed;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        // The button shows black for the mixed state; the kept colour's red, green and blue stay
        // as they were.
        mixed.setBrush(QPalette::ColorGroup(group), QPalette::Window, QBrush(Qt::black));
        mixed.setBrush(QPalette::ColorGroup(group), QPalette::Dark, QBrush(Qt::black));
    }
    button->setPalette(mixed);
    slider->setValue(alpha);
    // Clamped to 0..255 like the slider's range.
    color.setAlpha(qBound(0, alpha, ALPHA_MAX));
    mixedRgb = true;
    updating = false;
}

void Palette::onRgbChanged(QRgb rgb) {
    if (updating) return;
    mixedRgb = false;
    const int alpha = color.alpha();
    // The picked colour keeps the current opacity: with alpha 128, picking pure red gives (255, 0,
    // 0, 128).
    color = QColor(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha);
    Q_EMIT colorChanged(color);
}

void Palette::onAlphaChanged(int alpha) {
    if (updating) return;
    // No colour was ever given: the opacity is black's.
    if (!color.isValid()) color = QColor(0, 0, 0);
    color.setAlpha(qBound(0, alpha, ALPHA_MAX));
    Q_EMIT colorChanged(color);
}

void Palette::onColorChanged(QColor newColor) {
    QPalette shown = button->palette();
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto g = QPalette::ColorGroup(group);
        shown.setBrush(g, QPalette::Window, QBrush(Qt::white));
        shown.setBrush(g, QPalette::Button, QBrush(newColor));
        shown.setBrush(g, QPalette::Dark, QBrush(Qt::black));
    }
    button->setPalette(shown);
}

void Palette::onColorButtonClicked(bool) {}

void Palette::timerEvent(QTimerEvent *event) {
    // Other timers, not the close timer, go to the base class.
    if (event->timerId() != closeTimer) {
        QWidget::timerEvent(event);
        return;
    }
    if (!popup) return;
    // A drag that left the picker is not cut short: wait for the release.
    if (gestureOpen || QApplication::mouseButtons() != Qt::NoButton) return;
    killTimer(closeTimer);
    closeTimer = 0;
    popup->close();
}

void Palette::enterEvent(QEvent *event) {
    QWidget::enterEvent(event);
    if (!popup) return;
    // Coming back into the picker cancels a pending close.
    if (closeTimer) killTimer(closeTimer);
    closeTimer = 0;
}

void Palette::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    if (!popup) return;
    // Started only when none runs, so repeated leaves never stack timers.
    if (!closeTimer) closeTimer = startTimer(CLOSE_DELAY_MS);
}

void Palette::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Closed in the middle of a gesture (Escape during a drag): the gesture
    // ends here, once.
    if (slider->isSliderDown()) slider->setSliderDown(false);
    // The guard in finishGesture makes this a no-op when releasing the slider already ended the
    // gesture, so the finish is sent once.
    finishGesture();
    if (closeTimer) killTimer(closeTimer);
    closeTimer = 0;
}
