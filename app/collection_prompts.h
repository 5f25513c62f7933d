// The questions of the collection publishing: the folder chooser and the
// message boxes go through two replaceable functions, so that tests answer
// them and record which were asked.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

struct CollectionPrompts {
    // The title's translation key and the starting folder; "" when cancelled.
    using ChooseFolderFunction = std::function<QString(const QString &titleKey, const QString &start)>;
    // The icon, the text's translation key, the text with its paths filled in,
    // the buttons and the default; the button pressed.
    using AskFunction = std::function<QMessageBox::StandardButton(QMessageBox::Icon icon, const QString &key,
                                                                  const QString &text,
                                                                  QMessageBox::StandardButtons buttons,
                                                                  QMessageBox::StandardButton defaultButton)>;
    static ChooseFolderFunction chooseFolder;
    static AskFunction ask;
    // Back to the real chooser and boxes.
    static void restoreDefaults();
};
