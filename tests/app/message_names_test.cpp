#include "ui_base/message_names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool touch(const QString &name) {
    QFile file(name);
    return file.open(QIODevice::WriteOnly);
}

}  // namespace

TEST(MessageNames, PiecesJoinOnlyIntoNamesThatExist) {
    QTemporaryDir folder;
    const QString dir = folder.path();
    ASSERT_TRUE(touch(dir + "/a;b.rida") && touch(dir + "/c.rida") && QDir(dir).mkpath("x;y") &&
                touch(dir + "/x;y/z;w.rida") && touch(dir + "/p") && touch(dir + "/p;q.rida") &&
                touch(dir + "/;lead.rida") && QDir(dir).mkdir("u") && touch(dir + "/u;v.rida"));
    struct Case {
        QString message;
        QStringList names;
    } cases[] = {
        {"", {}},
        {";;", {}},
        {dir + "/a;b.rida;" + dir + "/c.rida", {dir + "/a;b.rida", dir + "/c.rida"}},
        // A piece that is a file itself is not joined.
        {dir + "/p;q.rida", {dir + "/p", "q.rida"}},
        // Through a folder whose name holds ";".
        {dir + "/x;y/z;w.rida", {dir + "/x;y/z;w.rida"}},
        // Nothing to join with: the pieces stay as they came.
        {dir + "/q;r;s", {dir + "/q", "r", "s"}},
        {dir + "/a;b.rid;a", {dir + "/a", "b.rid", "a"}},
        // A name that starts with ";": its first piece is the folder, no
        // document, and the file is found by joining.
        {dir + "/;lead.rida;" + dir + "/c.rida", {dir + "/;lead.rida", dir + "/c.rida"}},
        // So is a file whose name begins with that of a folder beside it.
        {dir + "/u;v.rida", {dir + "/u;v.rida"}},
        // A folder that joins into nothing is passed on as it came.
        {dir + "/u;" + dir + "/c.rida", {dir + "/u", dir + "/c.rida"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageFileNames(c.message).join('|').toStdString(), c.names.join('|').toStdString());
}

// Every piece of a long message used to be tried joined with all the pieces
// after it: a message of some thousand names that are no files kept the
// running copy busy for hours. A joined name is tried only as long as its
// folder holds a name that it can start.
TEST(MessageNames, ALongMessageOfMissingNamesIsReadPieceByPiece) {
    QTemporaryDir folder;
    const QString dir = folder.path();
    QStringList pieces;
    for (int i = 0; i < 20000; ++i) pieces << dir + "/m" + QString::number(i % 7);
    EXPECT_EQ(messageFileNames(pieces.join(';')), pieces);

    // A folder that does hold a name starting "m0;": the file is still found
    // after the long run.
    ASSERT_TRUE(touch(dir + "/m0;end"));
    QStringList withEnd = pieces;
    withEnd << dir + "/m0" << "end";
    QStringList expected = pieces;
    expected << dir + "/m0;end";
    EXPECT_EQ(messageFileNames(withEnd.join(';')), expected);
}
