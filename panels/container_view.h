// The tokens panel of a creator window: the classes and numeric properties of
// the selected free tokens, and the accepted classes, limits and grid of the
// selected containers. Like the attributes panel it keeps no values of its
// own: each refresh parses what the core reports into its lists, and each
// change rebuilds the whole text from those lists and sends it as one request
// (one undo step) through Document::setSelectionAttribute.
// Numbers: stored values are C-form text ("." or one "," as the point, never
// a group separator); the panel shows them in the desktop locale, keeps each
// number with its row, and writes typed values back in C form with the
// digits as typed, so no desktop's separators ever reach a file.
// It listens to its Document's selection and tool signals only while shown.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class AttributesViewStyle;
class ViewDocument;
class QLineEdit;
class QListWidgetItem;
class QTreeWidgetItem;

namespace Ui {
class ContainerViewClass;
}

class ContainerView : public QWidget {
    Q_OBJECT
public:
    enum Operation { NoOperation, AddOperation, RemoveOperation };

    ContainerView(QWidget *parent, ViewDocument *document);
    ~ContainerView() override;

    // A stored property value as a number: C form, "." or a single "," as
    // the decimal point, no group separator; false when it is no number.
    static bool readStoredNumber(const QString &text, double *value);
    // A value typed in `locale` as the C-form text to store, digits kept as
    // typed ("2,50" under French gives "2.50"); empty when it is no number.
    static QString typedToStored(const QString &typed, const QLocale &locale);

public Q_SLOTS:
    void updateView();
    void onDocumentLoaded();

    void on_addClassButton_clicked();
    void on_removeClassButton_clicked();
    void on_addPropertyButton_clicked();
    void on_removePropertyButton_clicked();
    void on_addAcceptButton_clicked();
    void on_removeAcceptButton_clicked();
    void onGridCheckboxClicked();
    void on_gridWidthSpinBox_valueChanged(int value);
    void on_gridHeightSpinBox_valueChanged(int value);
    void onTokenClassItemClicked(QListWidgetItem *item);
    void onPropertiesItemClicked(QTreeWidgetItem *item, int column);
    void onContainerAcceptItemClicked(QTreeWidgetItem *item, int column);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyTextAttribute(int id, const QString &text);
    void applyGrid();
    QString classText(Operation operation, const QString &name);
    QStringList propertiesText(Operation operation, const QString &name, const QString &value);
    void sendTokenText(const QString &classes, const QStringList &entries);
    // The rules text from the accept rows, with `name` added (limit `limit`)
    // or removed; false when a removal found no such row.
    bool rulesText(Operation operation, const QString &name, const QString &limit, QString *text);
    // The reason a field refused what was typed, shown at the field.
    void showRefusal(QLineEdit *field, const QString &message);
    void addClassName(const QString &name);
    void addPropertyName(const QString &name);
    QString allText() const;

    Ui::ContainerViewClass *ui;
    AttributesViewStyle *panelStyle = nullptr;
    // Guarded: the window frees its Document before the docks that hide
    // (and so disconnect) this panel.
    QPointer<ViewDocument> document;
    bool updating = false;
    // The limit items (class, count) of a single container's rules that list
    // no accepted class: no row shows them, yet the next rules text keeps them.
    QList<QPair<QString, QString>> unshownLimits;
};
