#pragma once
// The single-message path: one JSON object posted to the server's base
// address, answered by its "task" (login, clean_copy, sync, permissionoverride).

#include <QJsonObject>

namespace devserver {

class Store;
class SyncApi;

class MessageApi
{
public:
    MessageApi(Store &store, SyncApi &sync);
    QJsonObject handle(const QJsonObject &message, bool *handled);

private:
    QJsonObject login(const QJsonObject &message, qint64 user_id);
    QJsonObject cleanCopy(const QJsonObject &message, qint64 user_id);
    QJsonObject sync(const QJsonObject &message, qint64 user_id);
    QJsonObject permissionOverride(const QJsonObject &message, qint64 user_id);

    Store &m_store;
    SyncApi &m_sync;
};

} // namespace devserver
