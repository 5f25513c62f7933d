// The child processes of the safe-save tests (APP_TEST_CHILD names the job,
// APP_TEST_TARGET the file):
//  - "generations": writes generations APP_TEST_FIRST, +1, +2 ... of a large
//    file until it is killed; generation n is GENERATION_SIZE bytes of the byte n % 251 between
//    a header and a trailer naming n;
//  - "bytes-limit": with a file-size limit of FSIZE_LIMIT bytes and SIGXFSZ
//    ignored, writes one generation larger than the limit; exit code 3 when
//    the write reported failure, 4 when it claimed success;
//  - "document-limit": a Document saved once, then changed and saved again
//    under a limit smaller than its file; exit code 3 when the second save
//    failed, left the document modified, and confirmClose of a write-back
//    window asked "file_not_recorded_error"; another code names what differed;
//  - "scorm-limit": a SCORM package larger than FSIZE_LIMIT written under
//    that limit; exit code 3 when the writer reported failure, 4 when it
//    claimed success;
//  - "scorm-tail": a small SCORM package written under a limit one byte
//    below its size; exit code 3 when the writer reported failure, 4 when
//    it claimed success;
//  - "scorm-read-only": a SCORM package written over the file by a user
//    who may not write it, in a folder where he may; exit code 3 when the
//    writer refused, 4 when it claimed success;
//  - "publish-limit": the collection APP_TEST_TARGET published (every
//    question answered Yes) under the limit; exit code 3 when the command
//    failed after asking "file_copy_error" with a path in the published
//    folder, 6 when that path was elsewhere, 4 otherwise;
//  - "publish-flush-refused": the same as "publish-limit" on a disk that
//    takes the writes and refuses, at the flush, those of files of
//    FSIZE_LIMIT bytes or more (see failing_sync.h);
//  - "publish-unreadable": the collection APP_TEST_TARGET published by a user
//    who may not read a folder of it; exit code 3 when the command failed
//    after asking "dir_read_error" alone, 4 otherwise.
#pragma once

#include <QByteArray>
#include <QString>

const int GENERATION_SIZE = 4 * 1024 * 1024;
const int FSIZE_LIMIT = 64 * 1024;

QByteArray makeGeneration(int n, int size);
// n of a whole generation, -1 for anything else.
int readGeneration(const QByteArray &bytes, int size);
int runSaveChild();
// Runs this test program again as the child doing the job on the target, in
// the working folder, and waits for it: its exit code, or -1 when it did not
// end within the time or crashed.
int runChildJob(const char *job, const QString &target, const QString &workingFolder, int timeoutMs);
