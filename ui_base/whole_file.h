// Files replaced whole or not at all: what is written goes to a temporary
// file beside the target, which takes the target's name only once every byte
// reached the disk. Invariants: (1) on failure the old file is as it was and
// no temporary file is left; (2) a file its user may not write is never
// replaced, even where its folder would let a new file take its place, and
// neither is anything that is no regular file (a folder, a pipe, a device);
// (3) a replaced file keeps its permissions, and a link is written through.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

// Writes the file through `write`, which gets an unbuffered device and
// answers whether all it wrote was accepted; true once the file is replaced.
bool replaceFileWhole(const QString &path, const std::function<bool(QFileDevice &)> &write);
// The same for bytes at hand.
bool replaceFileWhole(const QString &path, const QByteArray &bytes);
// Copies the source's bytes to path the same way; false also when the
// source cannot be read whole. The copy has the permissions of the file it
// replaces, or a new file's: those of a source on another file system may be
// refused where the copy goes (a USB stick keeps none of its own).
bool copyFileWhole(const QString &source, const QString &path);
