// libFuzzer target of the readers the Qt layer runs on what a document or
// another program hands it: media bytes turned into pictures, the
// multiple-choice definition and the action script the editors read, the
// message a later start sends, and the compressed block of a .vuv file with
// the scan of its XML (fuzzQtReadersOnce). Whatever the bytes, a reader
// refuses them or gives what it writes back the same way. Seed it with a copy
// of tests/data/fuzz/qt_readers/.
#include "support/fuzz_qt_readers.h"

#include <QCoreApplication>
#include <QDir>

#include <stdlib.h>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    static QCoreApplication application(*argc, *argv);
    // A few names with and without ";" for the message reader to find.
    const QString folder = QDir::tempPath() + QStringLiteral("/qt_readers_fuzz");
    QDir().mkpath(folder + QStringLiteral("/a;b"));
    QDir().mkpath(folder + QStringLiteral("/c"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!fuzzQtReadersOnce(data, size)) abort();
    return 0;
}
