#pragma once
// The REST side: the OAuth 2.0 password grant at "api/oauth/token" and the
// bearer-token check of the REST resources.

#include <QString>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace devserver {

class Store;
class SyncApi;

class OAuthApi
{
public:
    OAuthApi(Store &store, SyncApi &sync);
    void handle(const httplib::Request &req, httplib::Response &res);

    static constexpr int kAccessSeconds = 3600;
    static constexpr int kRefreshSeconds = 14 * 24 * 3600;

private:
    void token(const httplib::Request &req, httplib::Response &res);
    // The user of a valid bearer token, or 0.
    qint64 bearerUser(const httplib::Request &req);
    bool checkClient(const QString &client_id, const QString &secret);

    Store &m_store;
    SyncApi &m_sync;
};

} // namespace devserver
