// The properties window of a page view: how the object under the pointer was
// built (the object, and below it the objects it was built from, each named
// by its construction), a walk up the construction by double click and back
// by "..", and for the entry chosen its four state flags and its comment.
// It works through its Document and the core's listed objects only.
#pragma once

#include <QVector>
#include <QWidget>

class ViewDocument;
class QCheckBox;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class PropertiesViewClass;
}

class PropertiesView : public QWidget {
    Q_OBJECT
public:
    PropertiesView(ViewDocument *document, QWidget *parent = nullptr);
    ~PropertiesView() override;

    QTreeWidget *tree() const;
    QCheckBox *hiddenBox() const;
    QCheckBox *lockedMoveBox() const;
    QCheckBox *animatedBox() const;
    QCheckBox *lockedEditBox() const;
    QTextEdit *commentEdit() const;

public Q_SLOTS:
    bool updateFromSelection();
    void on_textEdit_textChanged();
    void on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onItemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_animatedState_clicked(bool checked);
    void on_hiddenState_clicked(bool checked);
    void on_lockedEditState_clicked(bool checked);
    void on_lockedMoveState_clicked(bool checked);
    void onToolsChanged();
    void updateValues();
    // The document was replaced: the ids shown belong to the one that went.
    void onDocumentLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTree(int index);
    void updateStates();
    void updateComment();
    void setState(int mask, int value);
    void setComment(const QString &text);
    // Lists the object of the first current id; true when exactly one is.
    bool listCurrentObject();
    void dispatch();

    Ui::PropertiesViewClass *ui;
    ViewDocument *document;
    bool updating = false;
    QVector<int> currentIds;
    QVector<int> navigation;
    // The object whose comment the box holds (0 none): its typing history
    // is that object's only.
    int commentObjectId = 0;
};
