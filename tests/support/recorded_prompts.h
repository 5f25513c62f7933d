// The questions the program asks while one of these lives: their keys, in
// order, each answered with its default button; the program's own prompt
// comes back when it goes.
#pragma once

#include "ui_base/document_prompts.h"

#include <QStringList>

class RecordedPrompts {
public:
    RecordedPrompts() : before(DocumentPrompts::ask) {
        DocumentPrompts::ask = [this](QWidget *, QMessageBox::Icon, const QString &key, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton defaultButton) {
            keys << key;
            return defaultButton;
        };
    }
    ~RecordedPrompts() { DocumentPrompts::ask = before; }
    RecordedPrompts(const RecordedPrompts &) = delete;
    RecordedPrompts &operator=(const RecordedPrompts &) = delete;

    QStringList keys;

private:
    DocumentPrompts::AskFunction before;
};
