// The small colour picker that panels, dialogs and the text editor's tool bar
// embed, normally inside a menu: a button showing the colour, a picture of
// 48 colour cells to press or drag over, and an opacity slider. Every change
// is reported by colorChanged; each pointer gesture (on the cells or on the
// slider's handle) is bracketed by colorChangeStarted and exactly one
// colorChangeFinished, also when the holder closes in the middle of it, so
// that a host can make the gesture one undo step. Changes outside a gesture
// (keys, the wheel, a click beside the slider's handle) come without the
// brackets. The holder (`popup`) is closed 400 ms after the pointer left the
// picker, but never while a button is held.
// Ownership: the button, label and slider are children of the Palette;
// `popup` is not owned.
#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVector>
#include <QWidget>

class PaletteLabel : public QLabel {
    Q_OBJECT
public:
    explicit PaletteLabel(QWidget *parent = nullptr);

    // The pick map: a pixel of alpha 255 is pickable, with its colour.
    void setMaskImage(const QImage &image);
    QImage maskImage;
    // The colour a drag out of the picture returns to (invalid: black).
    QColor defaultColor;

    // The cell the keys move over, by index in reading order; -1 when none.
    int currentCell() const { return cell; }
    int cellCount() const { return cells.size(); }
    QPoint cellCentre(int index) const { return cells.value(index).centre; }

Q_SIGNALS:
    void colorSelected(QRgb rgb);
    void mousePressed();
    void mouseReleased();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    struct Cell {
        QPoint centre;
        int row;
    };
    void findCells();
    void moveCell(int rowStep, int columnStep);

    QVector<Cell> cells;   // in reading order: rows from the top, left to right
    int cell = -1;
};

class PaletteSlider : public QSlider {
    Q_OBJECT
public:
    explicit PaletteSlider(QWidget *parent = nullptr) : QSlider(Qt::Horizontal, parent) {}
};

class PaletteButton : public QToolButton {
    Q_OBJECT
public:
    explicit PaletteButton(QWidget *parent = nullptr);
};

class Palette : public QWidget {
    Q_OBJECT
public:
    enum { CLOSE_DELAY_MS = 400 };

    explicit Palette(QWidget *parent = nullptr);

    // Shows a colour, or that the edited objects differ in colour (keeping
    // the red, green and blue and taking the alpha), without emitting.
    void setColor(QColor color);
    void setMixedColor(int alpha);
    QColor currentColor() const { return color; }
    // True from setMixedColor until a colour is given or picked: a change
    // then is one of opacity alone, the red, green and blue being nobody's.
    bool keepsMixedRgb() const { return mixedRgb; }

    // The holder the close timer closes; none: no close timer at all.
    QWidget *popup = nullptr;

    // For tests: the running close timer (0 when none) and whether a gesture
    // is open.
    int closeTimerId() const { return closeTimer; }
    bool isGestureOpen() const { return gestureOpen; }
    PaletteLabel *cellsLabel() const { return label; }
    PaletteSlider *alphaSlider() const { return slider; }
    PaletteButton *colorButton() const { return button; }

Q_SIGNALS:
    void colorChanged(QColor color);
    void colorChangeStarted();
    void colorChangeFinished();

public Q_SLOTS:
    void onRgbChanged(QRgb rgb);
    void onAlphaChanged(int alpha);
    void onColorChanged(QColor color);
    void onColorButtonClicked(bool state);

protected:
    void timerEvent(QTimerEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startGesture();
    void finishGesture();

    PaletteLabel *label = nullptr;
    PaletteSlider *slider = nullptr;
    QColor color;
    int closeTimer = 0;
    bool updating = false;
    bool gestureOpen = false;
    bool mixedRgb = false;
    PaletteButton *button = nullptr;
};
