// Stand-ins for the widgets and dialogs a main window builds that are not
// written yet: each is an empty widget of the real class's name with the
// constructor and the calls the window makes, and is replaced by the real
// class in the change that brings it.
#pragma once

#include <QDialog>
#include <QDockWidget>
#include <QIcon>
#include <QMenuBar>
#include <QStringList>
#include <QToolBar>
#include <QWidget>

#include "panels/action_parameters.h"

class Document;
class MainWindow;
class MenuHandler;
struct ToolbarLayout;

class DorvoToolbar : public QMenuBar {
    Q_OBJECT
public:
    DorvoToolbar(Document *document, QWidget *parent);
    void constructToolbarWith(const ToolbarLayout *layout) { shownLayout = layout; }
    const ToolbarLayout *layout() const { return shownLayout; }

private:
    const ToolbarLayout *shownLayout = nullptr;
};

class ExpressToolbar : public QToolBar {
    Q_OBJECT
public:
    ExpressToolbar(Document *document, MenuHandler *handler, QWidget *parent);
};

class PagesBrowser : public QWidget {
    Q_OBJECT
public:
    PagesBrowser(Document *document, QWidget *parent);
};

class TabButton : public QWidget {
    Q_OBJECT
public:
    TabButton(QWidget *parent, const QIcon &icon);
    void setState(bool on) { state = on; }
    bool isOn() const { return state; }

Q_SIGNALS:
    void buttonPressed();

private:
    QIcon icon;
    bool state = false;
};

class TextView : public QDockWidget {
    Q_OBJECT
public:
    TextView(Document *document, QWidget *parent);
};

// Named apart from the core's DocumentProperties record.
class DocumentPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    DocumentPropertiesDialog(Document *document, QWidget *parent);
};

class DocumentSettings : public QDialog {
    Q_OBJECT
public:
    DocumentSettings(Document *document, QWidget *parent);
};

class MediaView : public QWidget {
    Q_OBJECT
public:
    MediaView(QWidget *parent, Document *document, const QString &applicationDir);
    // An existing file named like an image (kind 1) or a 3D Studio model (kind 2).
    static bool isMediaFile(const QString &path, int *kind, int *kind2);
    // The stand-in adds nothing.
    int addMediaFiles(const QStringList &paths);

Q_SIGNALS:
    void media2dRemoved(QString key);
};

class ContainerView : public QWidget {
    Q_OBJECT
public:
    ContainerView(QWidget *parent, Document *document);
};

class StylePalette : public QDockWidget {
    Q_OBJECT
public:
    StylePalette(Document *document, MainWindow *window);
    void updateView() {}
};

class PageAppearanceDialog : public QDialog {
    Q_OBJECT
public:
    PageAppearanceDialog(Document *document, QWidget *parent);
};

// The stand-in writes no package.
class ScormPacker : public QObject {
    Q_OBJECT
public:
    ScormPacker(Document *document, QObject *parent) : QObject(parent) { Q_UNUSED(document); }
    bool savePackage() { return false; }
};
