// A disk that takes every write and reports its failure only when the data
// is flushed, as a network share over its quota or a failing drive does: while
// one of these lives, fsync and fdatasync of files under its folder that hold
// at least fromBytes bytes fail.
#pragma once

#include <QString>

class FailingSync {
public:
    FailingSync(const QString &folder, int error, long long fromBytes = 0);
    ~FailingSync();
    FailingSync(const FailingSync &) = delete;
    FailingSync &operator=(const FailingSync &) = delete;
    // How many sync calls failed so far.
    int failures() const;
};
