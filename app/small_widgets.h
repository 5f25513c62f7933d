// Two small widgets of the main window: the tab-like toggle button that opens
// the side panels (a picture whose transparent parts are not part of the
// button; its owner decides the new state), and the debug dock that shows the
// document as its XML text, line by line.
#pragma once

#include <QDockWidget>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

class Document;
class QListWidget;

class TabButton : public QWidget {
    Q_OBJECT
public:
    TabButton(QWidget *parent, const QIcon &icon);
    void setState(bool on);
    bool isOn() const { return state; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void buttonPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QIcon icon;
    bool state = false;
    QPixmap picture;
};

class TextView : public QDockWidget {
    Q_OBJECT
public:
    TextView(Document *document, QWidget *parent);
    QListWidget *list() const { return lines; }

public Q_SLOTS:
    void updateView();

private:
    Document *document;
    QListWidget *lines;
};
