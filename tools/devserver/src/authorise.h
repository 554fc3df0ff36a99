#pragma once
// A check run before a route answers: true to go on; false after it has
// written the refusal into the response.

#include <functional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

using Authorise = std::function<bool(const httplib::Request &, httplib::Response &)>;

} // namespace devserver
