// What the panels ask of the main window they sit in. The main window
// implements it; a panel finds it as its parent or is given it.
#pragma once

class GraphicView;
class QWidget;

class PanelHost {
public:
    // The text editor open over the page, or null.
    virtual QWidget *textEditor() const = 0;
    // The window's page view, or null.
    virtual GraphicView *pageView() const = 0;
    virtual void showStylePalette(bool show) = 0;

protected:
    ~PanelHost() = default;
};
