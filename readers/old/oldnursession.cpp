#include "oldnursession.h"
#include "app/core/sessionstate.h"
#include "readers/ravelveror.h"
#include "readers/tagepc.h"

#include "app/core/database.h"
#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace OldNurSession {

NUR_HANDLE open(QString *failure)
{
    const NUR_HANDLE h = NurApiCreate();
    if (h == NUR_INVALID_HANDLE) {
        *failure = QStringLiteral("NurApiCreate failed");
        return NUR_INVALID_HANDLE;
    }
    NurApiSetLogLevel(h, 2);
    NurApiSetUsbAutoConnect(h, 1);
    QString text;
    if (NurApiIsConnected(h) != NUR_NO_ERROR)
        text = QStringLiteral("NurApiIsConnected failed");
    else if (NurApiPing(h, nullptr) != NUR_NO_ERROR)
        text = QStringLiteral("NurApiPing failed");
    else if (NurApiClearTags(h) != NUR_NO_ERROR)
        text = QStringLiteral("NurApiClearTags failed");
    if (!text.isEmpty()) {
        *failure = text;
        close(h);
        return NUR_INVALID_HANDLE;
    }
    return h;
}

void close(NUR_HANDLE handle)
{
    if (handle != NUR_INVALID_HANDLE)
        NurApiFree(handle);
}

QString readLastTag(NUR_HANDLE handle, bool upperCase, QString *failure)
{
    NUR_INVENTORY_RESPONSE response = {};
    if (NurApiSimpleInventory(handle, &response) != NUR_NO_ERROR) {
        *failure = QStringLiteral("NurApiSimpleInventory failed");
        return QString();
    }
    if (response.numTagsMem == 0) {
        *failure = QStringLiteral("invResp.numTagsMem found no tags");
        return QString();
    }
    if (NurApiFetchTags(handle, 1, nullptr) != NUR_NO_ERROR) {
        *failure = QStringLiteral("NurApiFetchTags failed");
        return QString();
    }
    int count = 0;
    if (NurApiGetTagCount(handle, &count) != NUR_NO_ERROR) {
        *failure = QStringLiteral("NurApiGetTagCount failed");
        return QString();
    }
    QString epc;
    for (int i = 0; i < count; ++i) {
        NUR_TAG_DATA tag = {};
        if (NurApiGetTagData(handle, i, &tag) != NUR_NO_ERROR) {
            *failure = QStringLiteral("NurApiGetTagData failed");
            return epc;
        }
        const int length = qMin<int>(tag.epcLen, NUR_MAX_EPC_LENGTH);
        QByteArray hex = QByteArray(reinterpret_cast<const char *>(tag.epc), length).toHex();
        if (upperCase)
            hex = hex.toUpper();
        epc = QString::fromLatin1(hex);
        qDebug().noquote() << epc;
    }
    return epc;
}

int writeEpc(NUR_HANDLE handle, const QByteArray &oldepc, const QByteArray &newepc)
{
    // Each EPC goes to the library whole; nothing is cut or padded.
    if (oldepc.isEmpty() || newepc.isEmpty() || oldepc.size() > NUR_MAX_EPC_LENGTH
        || newepc.size() > NUR_MAX_EPC_LENGTH)
        return NUR_ERROR_INVALID_PARAMETER;
    return NurApiWriteTagByEPC(handle, 0, 0, reinterpret_cast<const uint8_t *>(oldepc.constData()),
                               uint32_t(oldepc.size()), 1, 2, newepc.size(),
                               reinterpret_cast<const uint8_t *>(newepc.constData()));
}

bool recordTag(const QString &epc, int product_id, QString *error)
{
    QSqlDatabase db = Database::connection();
    const QString now = RavelClock::storedNow();
    const int user = SessionState::userId();
    const bool inTransaction = Database::beginWrite(db);

    const auto fail = [&](const QSqlQuery &query) {
        *error = query.lastError().text();
        qDebug() << query.lastQuery() << *error;
        if (inTransaction)
            db.rollback();
        return false;
    };

    QSqlQuery transponder(db);
    transponder.prepare(QStringLiteral(
        "INSERT INTO transponders (epc, created, createdby, modified, modifiedby, status) "
        "VALUES (:epc, :created, :createdby, :modified, :modifiedby, 0)"));
    transponder.bindValue(QStringLiteral(":epc"), epc);
    transponder.bindValue(QStringLiteral(":created"), now);
    transponder.bindValue(QStringLiteral(":createdby"), user);
    transponder.bindValue(QStringLiteral(":modified"), now);
    transponder.bindValue(QStringLiteral(":modifiedby"), user);
    qDebug() << transponder.lastQuery();
    if (!transponder.exec())
        return fail(transponder);

    QSqlQuery instance(db);
    instance.prepare(QStringLiteral(
        "INSERT INTO productinstances (transponder_id, location_id, product_id, created, createdby, "
        "modified, modifiedby, status) VALUES (:transponder_id, :location_id, :product_id, :created, "
        ":createdby, :modified, :modifiedby, 0)"));
    instance.bindValue(QStringLiteral(":transponder_id"), transponder.lastInsertId());
    instance.bindValue(QStringLiteral(":location_id"), SessionState::locationId());
    instance.bindValue(QStringLiteral(":product_id"), product_id);
    instance.bindValue(QStringLiteral(":created"), now);
    instance.bindValue(QStringLiteral(":createdby"), user);
    instance.bindValue(QStringLiteral(":modified"), now);
    instance.bindValue(QStringLiteral(":modifiedby"), user);
    qDebug() << instance.lastQuery();
    if (!instance.exec())
        return fail(instance);

    if (inTransaction && !db.commit()) {
        *error = db.lastError().text();
        qDebug() << "commit failed" << *error;
        db.rollback();
        return false;
    }
    return true;
}

int findTaggedProduct(const QString &epc)
{
    qDebug() << "findTaggedProduct: " << epc;
    QSqlQuery query(Database::connection());
    query.prepare(QStringLiteral(
        "SELECT pi.product_id FROM transponders AS t LEFT JOIN productinstances AS pi "
        "ON t.transponder_id = pi.transponder_id WHERE t.epc=:epc AND t.status=0"));
    query.bindValue(QStringLiteral(":epc"), epc.toUpper());
    if (!query.exec()) {
        qDebug() << query.lastQuery() << query.lastError().text();
        return 0;
    }
    qDebug() << query.executedQuery();
    if (!query.next()) {
        qDebug() << "no match found";
        return 0;
    }
    const int product = query.value(0).toInt();
    qDebug() << "match found: " << product;
    return product;
}

bool rewriteTag(const QString &currentepc, int product_id, const char *who)
{
    QString failure;
    const NUR_HANDLE h = open(&failure);
    if (h == NUR_INVALID_HANDLE) {
        qDebug().noquote() << failure;
        return false;
    }

    const QString newepc = TagEpc::next();
    qDebug() << newepc;

    // At the module's current power.
    const int rc = writeEpc(h, QByteArray::fromHex(currentepc.toLatin1()), QByteArray::fromHex(newepc.toLatin1()));
    close(h);
    if (rc != NUR_NO_ERROR) {
        qDebug().noquote() << RavelVeror::nurErrorName(rc) + QStringLiteral("NurApiWriteTagByEPC failed") << rc;
        return false;
    }
    qDebug() << "NurApiWriteTagByEPC succeeded";

    // Complete only once the new EPC leads to its product.
    QString error;
    if (!recordTag(newepc, product_id, &error)) {
        qDebug() << who << "::rewriteTag: the tag was written but not recorded:" << error;
        return false;
    }
    return true;
}

} // namespace OldNurSession
