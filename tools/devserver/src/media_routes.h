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
// Checks the credentials of a request that reads media: false when they do
// not hold (and `res` is the answer), else `reads` says what the sender reads.
using MediaReader = std::function<bool(const httplib::Request &, httplib::Response &res, SectionReads *reads)>;

// Registers the routes; call before any catch-all route. The media routes
// answer only when their check lets them: the list, file and existence check
// `reader`'s (else `authorise`'s), the upload `authorise`'s (no check when
// empty); the update check is open. An upload is authorised before its body
// is read, and stored as it arrives.
//
// The store's files are the store's: whatever user's folder an address
// names, it lists, serves and finds the files of every user's folder (that
// folder's first) in the sections that `reader` lets the sender read (every
// section without a reader), and no other. An upload is stored in the
// uploader's folder under a name no other folder holds with other content, so
// one reference names one file for everyone.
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
// Small copies waiting for room in the decoding budget now.
int picturesWaitingToDecode();

} // namespace devserver
