#pragma once

// Whole-file replacement that never leaves a torn file: the new content goes to a
// temporary file beside the target, is flushed to disk, and is then renamed over
// the target, so every reader sees either the old or the new file. A symbolic
// link is followed: its target is replaced and the link stays.
//
// Both functions return 0 or the system's error number; on failure the target is
// untouched and no temporary file is left behind.

#include <QByteArrayView>
#include <QString>

namespace Platform {

// Makes bytes the content of path. A replaced file keeps its permission bits;
// a new one gets the usual ones (0666 less the umask).
int WriteFileAtomically(const QString &path, QByteArrayView bytes);

// Copies source over destination (created when missing) with the source's
// permission bits and last-write time.
int CopyFileAtomically(const QString &source, const QString &destination);

// Whether WriteFileAtomically may replace the file: 0 when its folder (and the
// file, when it exists) may be written by this process, else the system's
// error number (EACCES, EROFS, ...). A file set read-only counts as not to be
// replaced even where the folder would allow it.
int ReplaceFileAccess(const QString &path);

// The file a path names once symbolic links are followed; the path itself when
// it does not exist yet.
QString ResolvedFilePath(const QString &path);

} // namespace Platform
