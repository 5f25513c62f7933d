// Files replaced whole or not at all (see whole_file.h).
#include "ui_base/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

namespace {

// The longest file name most file systems take, in bytes.
const int NAME_BYTES_MAX = 255;
// What QSaveFile adds to the name of a file it replaces, for its temporary one.
const int SAVE_FILE_TAIL = 7;

// commit() syncs too, but takes a failed sync for success: a disk that
// reports a write's failure only when the bytes are flushed (a network share
// over its quota, a failing drive) would have the cut file replace the old
// one. A file system that cannot sync at all is no failure.
bool flushedToDisk(QFileDevice &file) {
    while (::fdatasync(file.handle()) != 0) {
        if (errno == EINTR) continue;
        return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
    }
    return true;
}

bool writeThroughSaveFile(const QString &path, const std::function<bool(QFileDevice &)> &write,
                          const QFileInfo &existing) {
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile writes its last bytes at commit, where
    // a short write (a full disk) is taken for success and the cut file
    // replaces the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (existing.exists()) file.setPermissions(existing.permissions());
    if (!write(file) || file.error() != QFileDevice::NoError || !flushedToDisk(file)) {
        file.cancelWriting();
        return false;
    }
    // commit() renames; a failure there discards the temporary file.
    return file.commit();
}

}  // namespace

bool replaceFileWhole(const QString &path, const std::function<bool(QFileDevice &)> &write) {
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isWritable()) return false;
    // Only a regular file is replaced: QSaveFile would put a new file in
    // the place of a pipe or a device (as root, even /dev/null).
    if (existing.exists() && !existing.isFile()) return false;
    const QFileInfo target(existing.isSymLink() ? existing.symLinkTarget() : path);
    if (QFile::encodeName(target.fileName()).size() + SAVE_FILE_TAIL <= NAME_BYTES_MAX)
        return writeThroughSaveFile(path, write, existing);
    // A name too long for QSaveFile's temporary one beside it (a file that
    // exists could be written once, never replaced): the bytes go whole to a
    // short hidden name first, which then takes the file's name.
    const QString staging = target.absolutePath() + QStringLiteral("/.save-") +
                            QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!writeThroughSaveFile(staging, write, existing)) return false;
    const QByteArray from = QFile::encodeName(staging), to = QFile::encodeName(target.absoluteFilePath());
    if (::rename(from.constData(), to.constData()) != 0) {
        QFile::remove(staging);
        return false;
    }
    return true;
}

bool replaceFileWhole(const QString &path, const QByteArray &bytes) {
    return replaceFileWhole(path, [&bytes](QFileDevice &file) { return file.write(bytes) == bytes.size(); });
}

bool copyFileWhole(const QString &source, const QString &path) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    return replaceFileWhole(path, [&in](QFileDevice &out) {
        char block[65536];
        for (;;) {
            const qint64 got = in.read(block, sizeof block);
            if (got < 0) return false;
            if (got == 0) return true;
            if (out.write(block, got) != got) return false;
        }
    });
}
