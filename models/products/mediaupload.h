#pragma once
// Uploads of product images and custom-field icons to the server's media
// cache that reuse a copy already in the local media folder.

#include <QString>
#include <QUrl>
#include <functional>

namespace ProductMedia {

using Progress = std::function<void(qint64 bytesSent, qint64 bytesTotal)>;

// The "ravel://" reference of a file in the local media folder with the same
// name, size and content (MD5) as the local file; empty when there is none.
QString findCachedCopy(const QString &localPath);

// Turns a local "file:" address into the address the file is stored under in
// the media cache folder `folder` (ending in "/") below the "cacheurl"
// setting: a file in the media folder or a copy of it gives its "ravel://"
// reference without upload; a missing file gives the empty text; otherwise
// the file is posted and, on success, copied into the media folder and its
// "ravel://" reference returned; a failed upload returns `address` unchanged.
// The post itself is RavelUploader::postFile; `failure`, when given, takes
// why nothing was stored (empty on success).
QString upload(const QString &address, const QString &folder, bool ignoreCaseOfType, const Progress &progress,
               QString *failure = nullptr);

} // namespace ProductMedia
