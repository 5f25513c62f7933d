// The attributes panel of a creator window: the style and behaviour
// attributes of what is being edited (the selection with the pointer tool,
// the style the current tool gives new objects otherwise): point shape, pen
// size, pen and fill colour, filling, animation and its speed, timers, the
// font of texts, and the range, ticks and discreteness of sliders.
// The panel keeps no values of its own: each refresh asks the core for every
// attribute, and each user change is one request through
// Document::setSelectionAttribute, whose answer (selectionValuesChanged)
// refreshes the panel. A request asks for its own undo point exactly when no
// gesture (a drag of the speed slider, a gesture in a colour picker) is
// open, so that every click, key step and gesture is one undo step.
// It listens to its Document only while shown.
// Ownership: the form's widgets are children; the two colour menus (and the
// pickers in them) and the style are the panel's and freed with it.
#pragma once

#include <QPalette>
#include <QWidget>

class AttributesViewStyle;
class ViewDocument;
class PanelHost;
class Palette;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QSlider;
class QSpinBox;
class QToolButton;
struct AttributeValue;

class AttributesView : public QWidget {
    Q_OBJECT
public:
    AttributesView(QWidget *parent, ViewDocument *document, PanelHost *mainWindow);
    ~AttributesView() override;

    // The pickers, for the panel's tests and screenshots.
    Palette *penPicker() const { return penPalette; }
    Palette *fillPicker() const { return fillPalette; }

public Q_SLOTS:
    void updateView();

    void on_pointVctButton_clicked();
    void on_pointVclButton_clicked();
    void on_pointDctButton_clicked();
    void on_pointDclButton_clicked();
    void on_pointSqtButton_clicked();
    void on_pointSqlButton_clicked();
    void on_pointDitButton_clicked();
    void on_pointDilButton_clicked();
    void on_stroke1Button_clicked();
    void on_stroke2Button_clicked();
    void on_stroke3Button_clicked();
    void onPenColorChanged(QColor color);
    void onFillColorChanged(QColor color);
    void on_filledCheckBox_clicked(bool checked);
    void on_timerCheckBox_clicked(bool checked);
    void on_animCheckBox_clicked(bool checked);
    void on_animSlider_valueChanged(int value);
    void on_minSpinBox_editingFinished();
    void on_maxSpinBox_editingFinished();
    void on_ticksSpinBox_editingFinished();
    void on_discreteSliderCheckBox_clicked(bool checked);
    void onSelectedTextFontChanged(QString fontName);
    void onSelectedTextSizeChanged(QString sizeStr);
    void onToggleBold(bool checked);
    void onToggleItalic(bool checked);
    void onToggleUnderline(bool checked);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildForm();
    void applySliderRange();
    void setSpeedValue(int tenths);
    // One request: the id and value of `value`, with an undo point of its
    // own unless a gesture is open.
    void send(AttributeValue &value);
    void sendInt(int id, int number);
    // Sends a bound or tick count typed into its box and not yet sent.
    void sendTypedNumbers();
    void gestureStarted();
    void gestureFinished();
    void showColor(int id, const AttributeValue &value);
    void clearSliderEdits();

    ViewDocument *document;
    PanelHost *mainWindow;
    Palette *penPalette = nullptr;
    Palette *fillPalette = nullptr;
    QMenu *penMenu = nullptr;
    QMenu *fillMenu = nullptr;
    AttributesViewStyle *panelStyle = nullptr;
    bool updating = false;
    QPalette normalPalette;
    QPalette greyPalette;
    int openGestures = 0;
    // The spin boxes the user changed since the last refresh, and the range
    // as the core last gave it (a bound not typed is kept by each slider).
    bool minEdited = false, maxEdited = false, ticksEdited = false;
    double coreMinimum = 0, coreMaximum = 10;
    bool rangeDiffers = false;

    QGroupBox *colorsGroupBox, *styleGroupBox, *animGroupBox, *textsGroupBox, *slidersGroupBox;
    QFrame *penColorFrame, *fillColorFrame, *pointStyleFrame, *strokeStyleFrame, *animFrame, *animSpeedFrame,
        *timerFrame;
    QLabel *penColorLabel, *fillColorLabel, *pointAnimLabel, *animLabel, *timerAnimLabel, *sliderMinMaxLabel,
        *sliderTicksLabel;
    QToolButton *penColorButton, *fillColorButton;
    QToolButton *pointButtons[8];   // by point shape code 1..8
    QToolButton *strokeButtons[3];  // pen sizes 2, 3, 4
    QToolButton *boldButton, *italicButton, *underlineButton;
    QCheckBox *filledCheckBox, *animCheckBox, *timerCheckBox, *discreteSliderCheckBox;
    QSlider *animSlider;
    QSpinBox *minSpinBox, *maxSpinBox, *ticksSpinBox;
    QComboBox *textFontComboBox, *textSizeComboBox;
};
