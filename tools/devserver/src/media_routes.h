#pragma once
// The media cache and update routes of the local Ravel server:
//   GET  imagecache/<folder>/                 the folder's files with size and MD5
//   GET  imagecache/<folder>/<path>           one file
//   POST imagecache/<folder>/<section>/       multipart upload into <section>/source/
//   GET  fileexists/<folder>/<section>/<md5>/<size>/<name>
//   GET  version/windows                      the newest release (updates/version.json)
//   GET  download/windows/latest[.sig]        its installer and detached signature
// Files live below <storeDir>/media/<folder>/ and <storeDir>/updates/.

#include "authorise.h"

#include <QString>

#include <functional>

namespace httplib {
class Server;
struct MultipartFormData;
}

namespace devserver {

// The media sections ("products", "campaigns", ...) whose files the sender
// of a request may read; made once per request.
using SectionReads = std::function<bool(const QString &section)>;
using MediaReader = std::function<SectionReads(const httplib::Request &)>;

// Registers the routes; call before any catch-all route. The media routes
// (list, file, upload, existence check) answer only when `authorise` lets
// them (no check when it is empty); the update check is open. An upload is
// authorised before its body is read, and stored as it arrives.
//
// The store's files are the store's: a user's folder lists and serves, beside
// the user's own files, those of other users' folders in the sections that
// `reader` lets the user read (every section when it is empty). An upload is
// stored in the uploader's folder under a name no other folder holds with
// other content, so one reference names one file for everyone.
void registerMediaRoutes(httplib::Server &server, const QString &storeDir, const Authorise &authorise = {},
                         const MediaReader &reader = {});

// Hears the headers of each upload's file part as they arrive (its name
// and content type), for a test that looks at what a client sent.
using UploadPartSeen = std::function<void(const httplib::MultipartFormData &part)>;
void setUploadPartSeen(const UploadPartSeen &seen);

// Hears each picture as its small copy's decoding begins (the name it is
// stored under), on the upload's thread, for a test that holds it there.
using PictureDecoding = std::function<void(const QString &name)>;
void setPictureDecoding(const PictureDecoding &decoding);

} // namespace devserver
