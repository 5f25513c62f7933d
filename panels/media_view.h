// The media panel: images (2D tab) and 3D models (3D tab) stored in the
// document above a library shipped beside the program. A click arms the
// media tool of the item's kind, or gives the media to the selected objects;
// dragging an item onto the page places it there. Files are added through a
// file dialog or dropped on the panel; stored media that no object uses are
// removed. Every picture comes from the shared decoder, scaled once to icon
// size and kept by key.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class ViewDocument;
struct CoreDocument;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QToolButton;

struct MediaSelection {
    int kind = 0;    // 0 none, 1 image, 2 3D model
    int group = 0;   // 1 images of objects, 2 3D models
    QString key;
    bool fromLibrary = false;
};

class MediaView : public QWidget {
    Q_OBJECT
public:
    MediaView(QWidget *parent, ViewDocument *document, const QString &programDir);

    // An existing regular file named like an image (kind 1, group 1) or a
    // 3D Studio model (kind 2, group 2); 0 through the pointers otherwise.
    static bool isMediaFile(const QString &path, int *kind, int *group);
    // Adds the accepted files; those that cannot be added are named in one
    // message. The number added.
    int addMediaFiles(const QStringList &paths);

    QListWidget *media2dList() const { return media2dView; }
    QListWidget *media3dList() const { return media3dView; }
    QListWidget *media2dLibraryList() const { return media2dLibraryView; }
    QListWidget *media3dLibraryList() const { return media3dLibraryView; }
    QTabWidget *tabs() const { return tabWidget; }
    const MediaSelection &selection() const { return selected; }
    // The 32 x 32 picture a drag of the item shows.
    static QPixmap dragPixmap(QListWidgetItem *item);

Q_SIGNALS:
    void media2dRemoved(QString key);

public Q_SLOTS:
    void on_removeButton_clicked();
    void on_addButton_clicked();
    void updateAllMediaList();
    void onToolsChanged();
    void onMedia2dItemClicked(QListWidgetItem *item);
    void onMedia3dItemClicked(QListWidgetItem *item);
    void onMedia2dLibraryItemClicked(QListWidgetItem *item);
    void onMedia3dLibraryItemClicked(QListWidgetItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildForm();
    void scanLibrary(const QString &programDir);
    void fillMediaList(int group, QListWidget *list);
    void activateMediaItem(QListWidgetItem *item, int kind, int group, bool fromLibrary);
    void selectCurrentMedia(int kind, QListWidget *list);
    void updateRemoveButton();
    QListWidget *visibleDocumentList() const;
    int currentTool() const;
    void startDrag(QListWidget *list);

    QPointer<ViewDocument> document;
    QPoint pressPosition;
    MediaSelection selected;
    // The core document the remembered selection belongs to.
    CoreDocument *selectedIn = nullptr;

    QTabWidget *tabWidget = nullptr;
    QWidget *tab2d = nullptr;
    QWidget *tab3d = nullptr;
    QListWidget *media2dView = nullptr;
    QListWidget *media2dLibraryView = nullptr;
    QListWidget *media3dView = nullptr;
    QListWidget *media3dLibraryView = nullptr;
    QToolButton *addButton = nullptr;
    QToolButton *removeButton = nullptr;
};
