#pragma once
// A check run before a route answers: true to go on; false after it has
// written the refusal into the response.

#include <QString>

#include <functional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

using Authorise = std::function<bool(const httplib::Request &, httplib::Response &)>;

// The same for an upload into a media folder's section, run before the
// upload's body is read.
using AuthoriseUpload =
    std::function<bool(const httplib::Request &, httplib::Response &, const QString &folder, const QString &section)>;

} // namespace devserver
