// The translator the application installs: every tr() of the program, and
// the standard texts of Qt's own dialogs mapped onto keys, answered from the
// UI string table. A key without text is shown as the key itself.
#pragma once

#include <QTranslator>

#include "ui_base/resource_provider.h"

class QWidget;

class Translator : public QTranslator {
    Q_OBJECT
public:
    Translator(QObject *parent = nullptr) : QTranslator(parent) {}

    // False and no change for none.
    bool setResourceProvider(StringTable *table);
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

    // The key that a Qt text of the context stands for, or the text itself.
    static const char *remapKey(const char *context, const char *sourceText);

private:
    ResourceProvider provider;
};

// Replaces widget texts that are keys ending in "-string" by their texts:
// group-box titles, check-box, tool-button and push-button texts, labels and
// tab texts, children first; subclasses of those widgets are left alone.
void translateWidgetTree(QWidget *root);
