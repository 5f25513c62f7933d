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
