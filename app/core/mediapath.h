#pragma once
// The local media folder and the one check that keeps paths built from
// stored or server data ("ravel://" references, upload reply names) inside it.

#include <QSize>
#include <QString>

namespace MediaPath {

// The cache location followed by "/web/" (ends with "/").
QString root();

// The local path of a "ravel://" reference (or of a path relative to the
// media folder); empty when the reference is empty or would leave the folder.
QString resolve(const QString &ref);

// Whether an absolute local path lies inside the media folder.
bool contains(const QString &localPath);

// "ravel://" followed by the path below the media folder; empty when the
// path is not inside it.
QString toReference(const QString &localPath);

// The same check below another folder (an absolute path, such as the media
// folder beside a disk cache): the cleaned path of `rel` inside `base`, empty
// when `rel` is empty or would leave it.
QString resolveIn(const QString &base, const QString &rel);

// The size a picture shows at, read from its file's header alone (its
// orientation applied), without decoding it: a local "file:" address, a
// "ravel://" reference with a local copy, or a plain path. Invalid for
// anything else, or a file that is no picture.
QSize pictureSize(const QString &address);

// The prefix of cached media addresses.
inline const char *scheme = "ravel://";

} // namespace MediaPath
