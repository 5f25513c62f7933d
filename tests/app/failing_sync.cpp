// The test program defines fsync and fdatasync itself: the dynamic linker
// gives Qt's calls and the program's own these, which hand every call the
// failing folder does not cover to the C library's.
#include "tests/app/failing_sync.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

std::string failingFolder;   // with a trailing "/"; empty while none fails
int failingError = 0;
long long failingFromBytes = 0;
int failureCount = 0;

// The file of the descriptor, by its name in /proc (an unnamed temporary
// file is named after its folder too).
bool failsFor(int fd) {
    if (failingFolder.empty()) return false;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    if (std::string(path, size_t(length)).compare(0, failingFolder.size(), failingFolder) != 0) return false;
    struct stat info;
    return fstat(fd, &info) == 0 && info.st_size >= failingFromBytes;
}

int sync(const char *name, int fd) {
    if (failsFor(fd)) {
        ++failureCount;
        errno = failingError;
        return -1;
    }
    using Sync = int (*)(int);
    const Sync real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, name));
    return real ? real(fd) : 0;
}

}  // namespace

extern "C" int fsync(int fd) { return sync("fsync", fd); }
extern "C" int fdatasync(int fd) { return sync("fdatasync", fd); }

FailingSync::FailingSync(const QString &folder, int error, long long fromBytes) {
    failingFolder = QFile::encodeName(QFileInfo(folder).canonicalFilePath()).toStdString() + "/";
    failingError = error;
    failingFromBytes = fromBytes;
    failureCount = 0;
}

FailingSync::~FailingSync() { failingFolder.clear(); }

int FailingSync::failures() const { return failureCount; }
