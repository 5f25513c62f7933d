// The table of the action dialog: the view's own copy of the edited set, its
// model and delegate, and the persistent cell editors, reopened for every
// cell the model reports changed.
// Ownership: the view owns its set; the model and delegate belong to the
// view; the Document is borrowed.
#pragma once

#include <QHeaderView>
#include <QTableView>
#include <QWidget>

#include "ui_base/action_parameters.h"

class ActionItemDelegate;
class ActionModel;
class ViewDocument;

// The link column has no header.
class MyHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit MyHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

class MyTableView : public QTableView {
    Q_OBJECT
public:
    explicit MyTableView(QWidget *parent) : QTableView(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ActionView : public QWidget {
    Q_OBJECT
public:
    ActionView(ViewDocument *document, const ActionSet &set, int pageNumber, bool editable, QWidget *parent);
    ~ActionView() override;

    ActionSet &actionSet() { return *set; }
    MyTableView *tableView() const { return table; }
    ActionModel *model() const { return actionModel; }
    // The editor widget of a cell, or none.
    QWidget *cellEditor(int row, int column) const;
    // Tab goes from `before` through the editors in reading order to `after`.
    void setTabNeighbours(QWidget *before, const QList<QWidget *> &after);
    // A text typed in an editor and not yet committed (the OK button was
    // reached by its mnemonic, which takes no focus) is written to the model.
    void commitTypedText();
    // The parameter editors of the commands of that name are made again over
    // what the set holds now (the set was changed outside the model).
    void reopenParameterEditors(const QString &commandName);

public Q_SLOTS:
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void onRowsInserted();

private:
    void updateTabOrder();

    ActionSet *set;
    MyTableView *table;
    ActionModel *actionModel;
    ActionItemDelegate *delegate;
    QWidget *tabBefore = nullptr;
    QList<QWidget *> tabAfter;
};
