// The style palette of a player window: twelve colour buttons and the
// eraser, hide and pointer tools. A colour colours the selected objects that
// take a fill colour at once (one undo step per click); with nothing
// selected it arms the fill-colour tool with that colour. The checked button
// always shows the current tool as it was at the last refresh.
// It calls the core directly; the Document signals the changes at its next
// dispatch. Hidden until the main window shows it over its palette frame; it
// hands the place back when the pointer leaves it.
#pragma once

#include <QDockWidget>
#include <QPointer>

class ViewDocument;
class QMainWindow;
class QToolButton;

namespace Ui {
class StylePaletteClass;
}

// Red, green and blue (exact multiples of 1/255) of colour buttons 00 to 11.
extern const double stylePaletteColorTable[12][3];

class StylePalette : public QDockWidget {
    Q_OBJECT
public:
    StylePalette(ViewDocument *document, QMainWindow *parent);
    ~StylePalette() override;

    void updateView();
    void applyColor(int index);

public Q_SLOTS:
    void color00clicked();
    void color01clicked();
    void color02clicked();
    void color03clicked();
    void color04clicked();
    void color05clicked();
    void color06clicked();
    void color07clicked();
    void color08clicked();
    void color09clicked();
    void color10clicked();
    void color11clicked();
    void eraseButtonClicked();
    void hideButtonClicked();
    void pointerButtonClicked();

protected:
    void leaveEvent(QEvent *event) override;

private:
    QToolButton *colorButton(int index) const;
    void selectTool(int tool);

    Ui::StylePaletteClass *ui;
    QPointer<ViewDocument> document;   // the window frees it before its docks
    QMainWindow *window;
};
