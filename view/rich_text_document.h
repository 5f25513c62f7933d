// The bridge between the core's rich text (a UTF-8 string with attribute runs
// counted in characters) and the toolkit's text document (UTF-16 positions,
// one position per paragraph break), through which the page view measures,
// draws and edits texts; and the handler that draws the embedded values
// (numbers shown inside a text) that the conversion turns into document
// objects.
// An embedded value in a document is one U+FFFC whose character format has
// object type EMBEDDED_VALUE_OBJECT_TYPE and holds the 48-byte value record
// (the core's NumberDisplay) in EMBEDDED_VALUE_PROPERTY; in a RichText it is
// the character "-" under an "EO" run.
#pragma once

#include <QObject>
#include <QSizeF>
#include <QTextObjectInterface>

class QPainter;
class QString;
class QTextFormat;
class QTextDocument;
struct RichText;

enum {
    EMBEDDED_VALUE_OBJECT_TYPE = 0x1000,   // QTextFormat::UserObject
    EMBEDDED_VALUE_PROPERTY = 0x100000,    // QTextFormat::UserProperty
    EMBEDDED_VALUE_RECORD_BYTES = 48
};

// Replaces the document's content by the text and its runs. For editing, the
// forced breaks ("WR") are left out: the editor wraps at its own width.
void richTextToDocument(QTextDocument *document, const RichText *text, bool forEditing);
// Replaces the text and runs of the RichText (its context stays) by the
// document's; the line ends of the document's layout at its current text
// width become forced breaks.
void documentToRichText(QTextDocument *document, RichText *text);

// The character of the text at a position of the document that
// richTextToDocument (not for editing) builds from it; -1 for a position that
// holds none of the text's characters (a paragraph break added for a forced
// break that did not follow a space, or the document's end).
int documentPositionToCharacter(const RichText *text, int position);

// The text an embedded value's character format shows (its number as the
// text displays it); empty for a format that holds no value record.
QString embeddedValueText(const QTextFormat &format);

// Draws embedded values; registered by the text editor's documents for
// EMBEDDED_VALUE_OBJECT_TYPE. No state of its own.
class EmbeddedOjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit EmbeddedOjectHandler(QObject *parent = nullptr) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

    // The whole-value flag: set while the text being painted is one embedded
    // value alone, which then sits higher in its box. One paint at a time.
    static void setWholeValue(bool on);
    static bool isWholeValue();
};
