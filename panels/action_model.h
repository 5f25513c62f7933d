// The table model of the action dialog over the view's copy of an ActionSet,
// and the delegate that gives every cell its editor.
// Columns: each event of the set has a group of four (0..3, then 4..7):
// add/remove, command, parameter, and in the first group the onDown/onUp
// link toggle; a set of one event has 3 columns, of two 7, of any other
// count none. Rows: the longer event's commands, plus the add row when the
// dialog is editable; each event's command chooser sits right after its last
// command when the table has that row.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "ui_base/action_parameters.h"

class ViewDocument;

class ActionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The set is the view's and outlives the model.
    ActionModel(ActionSet *set, bool editable, ViewDocument *document, int pageNumber, QObject *parent);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    bool isEditable() const { return editable; }
    ViewDocument *document() const { return doc; }
    // The number of the page the dialog was opened for, wherever that page
    // was moved since; 0 once it was removed.
    int pageNumber() const;
    // That page's own layer, 0 when it has none.
    int pageLayer() const { return layer; }
    // The event a column belongs to and the number of its commands.
    static int eventOf(int column) { return column <= 3 ? 0 : 1; }
    int commandCount(int event) const;

private:
    bool isChoosing() const;
    bool removeCommand(int row, int event);
    bool toggleLink(int row);
    bool appendCommand(int row, int column, const CommandType &command);

    ActionSet *set;
    bool editable;
    ViewDocument *doc;
    int page;
    int layer = 0;
};

class ActionItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ActionItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // Lets Tab, Shift+Tab, Enter and Escape pass: the editors are persistent
    // and the dialog, not the table, answers these keys.
    bool eventFilter(QObject *object, QEvent *event) override;

public Q_SLOTS:
    void emitCommitData();
};
