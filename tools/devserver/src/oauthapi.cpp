/*
 * Answers the OAuth token endpoint and the quick scan addresses, both backed by the same store.
 * handle() picks the route: a token request goes to token(), which checks the client, then the
 * user or a refresh token, and saves a new pair of tokens as hashes. A request for scans must
 * carry an access token from that exchange; bearerUser() turns it into a user id, and Rights then
 * decides by location what that user reads or writes. The two sides report failure differently:
 * the token endpoint with OAuth error objects and 4xx codes, the scan routes often with status 200
 * and an error body.
 */
#include "oauthapi.h"

#include "password.h"
#include "rights.h"
#include "store.h"
#include "syncapi.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace devserver {

namespace {

// Sends one JSON answer. The no-store header matters most for token(), whose body carries tokens
// in plain text that no cache may keep.
void reply(httplib::Response &res, int status, const QJsonObject &body)
{
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

QJsonObject oauthError(const QString &code, const QString &description)
{
    return QJsonObject{{"error", code}, {"error_description", description}};
}

// Gives the UTC time that many seconds from now, as text. The token queries compare it with
// Store::now() as strings, so the two must keep the same fixed-width layout, largest unit first,
// for the order of the text to be the order of time.
QString expiry(int seconds)
{
    return Store::nowUtc().addSecs(seconds).toString("yyyy-MM-dd HH:mm:ss");
}

// Form fields of an application/x-www-form-urlencoded body.
QUrlQuery formFields(const std::string &body)
{
    QString text = QString::fromUtf8(body.data(), static_cast<int>(body.size()));
    // QUrlQuery leaves a plus sign as it is, while a form body uses it for a space. Replacing it
    // before parsing keeps real plus signs, which arrive percent-encoded: "a+b%2Bc" is read as "a
    // b+c".
    text.replace('+', QLatin1String("%20"));
    return QUrlQuery(text);
}

// A field that was not sent comes back as an empty string, so callers cannot tell it from one sent
// empty.
QString field(const QUrlQuery &form, const char *name)
{
    return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

} // namespace

OAuthApi::OAuthApi(Store &store, SyncApi &sync) : m_store(store), m_sync(sync) {}

void OAuthApi::handle(const httplib::Request &req, httplib::Response &res)
{
    // Drops the leading slash, so the addresses compared below are written without one.
    const QString path = QString::fromStdString(req.path).mid(1);
    if (path == "api/oauth/token") {
        if (req.method != "POST") {
            reply(res, 405, oauthError("invalid_request", "Use POST"));
            return;
        }
        token(req, res);
        return;
    }

    // The captures choose the action further down. "api/quickscan/12/email" gives "12" and
    // "/email"; "api/quickscan" gives two empty captures, which stands for a new scan. The plural
    // "api/quickscans" does not match and is let through by name.
    static const QRegularExpression scanPath("^api/quickscan(?:/(\\d+))?(/email)?$");
    const QRegularExpressionMatch scan = scanPath.match(path);
    if (path != "api/quickscans" && !scan.hasMatch()) {
        reply(res, 404, SyncApi::error(QStringLiteral("Unknown address /%1").arg(path)));
        return;
    }
    // Every REST resource wants a live access token; 403 makes the device
    // fetch a new one and try again.
    const qint64 user_id = bearerUser(req);
    if (user_id == 0) {
        reply(res, 403, SyncApi::error("Invalid or expired access token"));
        return;
    }
    // A body that is not a JSON object becomes an empty object, so its fields later read as
    // missing instead of stopping the request here.
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    const QString now = Store::now();
    // A scan is read with access to its location, stored or mailed with
    // the right to write there, as the synchronisation's rows are.
    const Rights rights(m_store, user_id);
    // Returns true when access is denied, and has then already written the answer, so the caller
    // must return at once without replying again.
    auto refused = [&](const char *level, qint64 location_id) {
        if (rights.allows("locations", QString::fromLatin1(level), location_id))
            return false;
        reply(res, 200, SyncApi::error(QString::fromLatin1(level) == "read"
                                           ? QStringLiteral("You do not have access to location %1").arg(location_id)
                                           : QStringLiteral("You do not have the right to change location %1").arg(location_id)));
        return true;
    };

    if (path == "api/quickscans" && req.method == "GET") {
        // A missing or non-numeric location converts to 0, which means all locations the user may
        // read, not an error.
        const qint64 location_id = QString::fromStdString(req.get_param_value("location_id")).toLongLong();
        const QString search = QString::fromStdString(req.get_param_value("search"));
        const int limit = req.has_param("limit") ? QString::fromStdString(req.get_param_value("limit")).toInt() : -1;
        const int offset = QString::fromStdString(req.get_param_value("offset")).toInt();
        if (location_id != 0 && refused("read", location_id))
            return;
        // Every location's scans: those of the locations the user may read.
        QString readable = QStringLiteral("[");
        // Builds a JSON array as text, for example "[3,7]", so that a list of any length fits one
        // bound parameter, which json_each unpacks in the query. The text starts as "[", so a size
        // above 1 means an entry is already there and a comma is due. With no readable location it
        // stays "[]" and matches no row.
        if (location_id == 0) {
            Statement locations(m_store.db(), "SELECT DISTINCT location_id FROM srv_quickscans WHERE status=0");
            while (locations.next()) {
                if (rights.allows("locations", "read", locations.toInt(0)))
                    readable += (readable.size() > 1 ? QStringLiteral(",") : QString()) + QString::number(locations.toInt(0));
            }
        }
        readable += QLatin1Char(']');
        // Both statements below share this condition, so the total and the page describe the same
        // set of scans. A change to its parameters must be made in both bind chains.
        const QString where = "WHERE status=0 AND ((:location<>0 AND location_id=:location) OR (:location=0 AND location_id IN "
                              "(SELECT value FROM json_each(:readable)))) "
                              "AND (:search='' OR note LIKE '%' || :search || '%')";
        Statement count(m_store.db(), "SELECT COUNT(*) FROM srv_quickscans " + where);
        count.bind(":location", location_id).bind(":readable", readable).bind(":search", search);
        const qint64 total = count.next() ? count.toInt(0) : 0;
        Statement list(m_store.db(), "SELECT quickscan_id, location_id, note, tags, products, created, createdby, "
                                     "modified, modifiedby, status FROM srv_quickscans " + where +
                                     " ORDER BY quickscan_id DESC LIMIT :limit OFFSET :offset");
        // LIMIT -1 means no limit in SQLite, so a limit that is absent, zero, negative or not a
        // number returns all rows from the offset on. A negative offset counts as 0.
        list.bind(":location", location_id).bind(":readable", readable).bind(":search", search)
            .bind(":limit", limit <= 0 ? -1 : limit).bind(":offset", qMax(0, offset));
        QJsonArray rows;
        while (list.next()) {
            QJsonObject row;
            for (int i = 0; i < list.columnCount(); ++i) {
                const QVariant v = list.value(i);
                // Integer columns go out as JSON numbers and the rest as strings. The column names
                // become the keys, so the SELECT list above is also the list of fields the client
                // receives.
                row.insert(list.columnName(i), v.userType() == QMetaType::LongLong ? QJsonValue(double(v.toLongLong()))
                                                                                   : QJsonValue(v.toString()));
            }
            rows.append(row);
        }
        reply(res, 200, QJsonObject{{"result", "success"}, {"recordsTotal", double(total)}, {"data", rows}});
        return;
    }

    const bool email = !scan.captured(2).isEmpty();
    if (req.method == "POST" && email) {
        static const QRegularExpression address("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$");
        if (!address.match(body.value("exportemail").toString().trimmed()).hasMatch()) {
            reply(res, 200, SyncApi::error("Please enter a valid e-mail address"));
            return;
        }
    }

    // A POST to the plural address lands here too, since its captures are empty.
    if (scan.captured(1).isEmpty() && req.method == "POST") {
        // A new scan.
        const QJsonObject data = body.value("data").toObject();
        if (refused("write", jsonInt(data.value("location_id"))))
            return;
        Statement insert(m_store.db(), "INSERT INTO srv_quickscans (location_id, note, data, tags, products, created, "
                                       "createdby, modified, modifiedby) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The data object is kept whole as JSON, while the tags and products columns hold counts:
        // three epcs and two products store 3 and 2. The listing shows those counts; reading a
        // single scan takes its products from the JSON.
        insert.bind(1, jsonInt(data.value("location_id")))
            .bind(2, data.value("note").toString())
            .bind(3, QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)))
            .bind(4, data.value("epcs").toArray().size())
            .bind(5, data.value("products").toArray().size())
            .bind(6, now).bind(7, user_id).bind(8, now).bind(9, user_id);
        if (!insert.exec()) {
            reply(res, 200, SyncApi::error("The scan could not be stored"));
            return;
        }
        // Read before the outbox insert below, which would otherwise make its own row the last one
        // inserted.
        const qint64 id = m_store.lastInsertId();
        if (email) {
            Statement queue(m_store.db(), "INSERT INTO srv_outbox (recipient, subject, body, created) VALUES (?, ?, ?, ?)");
            queue.bind(1, body.value("exportemail").toString().trimmed()).bind(2, QStringLiteral("Quick scan %1").arg(id))
                .bind(3, body.value("exportfilter").toString()).bind(4, now).exec();
        }
        reply(res, 200, QJsonObject{{"result", "success"}, {"quickscan_id", double(id)}});
        return;
    }

    if (!scan.captured(1).isEmpty()) {
        const qint64 id = scan.captured(1).toLongLong();
        // Found first because the row holds the location that the rights check needs. An id
        // without a row of status 0 is answered as unknown.
        Statement find(m_store.db(), "SELECT location_id, data FROM srv_quickscans WHERE quickscan_id=? AND status=0");
        find.bind(1, id);
        if (!find.next()) {
            reply(res, 404, SyncApi::error(QStringLiteral("Unknown quick scan %1").arg(id)));
            return;
        }
        // The stored location decides, not one named in the request. Other methods skip the check
        // because they end in the 405 below without reading or changing the scan.
        if ((req.method == "GET" || req.method == "POST") && refused(req.method == "GET" ? "read" : "write", find.toInt(0)))
            return;
        if (req.method == "POST" && email) {
            Statement queue(m_store.db(), "INSERT INTO srv_outbox (recipient, subject, body, created) VALUES (?, ?, ?, ?)");
            queue.bind(1, body.value("exportemail").toString().trimmed()).bind(2, QStringLiteral("Quick scan %1").arg(id))
                .bind(3, body.value("exportfilter").toString()).bind(4, now).exec();
            reply(res, 200, QJsonObject{{"result", "success"}});
            return;
        }
        if (req.method == "GET") {
            // Products with the fields the device's product table shows.
            const QJsonObject data = QJsonDocument::fromJson(find.toText(1).toUtf8()).object();
            QJsonArray products;
            for (const QJsonValue &entry : data.value("products").toArray()) {
                const QJsonObject item = entry.toObject();
                const qint64 product_id = jsonInt(item.value("product_id"));
                // The left joins keep a product that has no brand or category.
                Statement product(m_store.db(), "SELECT p.title, p.sku, p.image, b.title, c.title FROM products p "
                                                "LEFT JOIN brands b ON b.brand_id=p.brand_id "
                                                "LEFT JOIN categories c ON c.category_id=p.category_id WHERE p.product_id=?");
                product.bind(1, product_id);
                // The row starts with what the scan itself knows, so a product no longer found in
                // the products table is still listed, with its id and quantity alone. Ids are sent
                // as strings here, whereas the listing sends numbers.
                QJsonObject row{{"product_id", QString::number(product_id)}, {"quantity", item.value("quantity")}};
                if (product.next()) {
                    row.insert("title", product.toText(0));
                    row.insert("sku", product.toText(1));
                    row.insert("image", product.toText(2));
                    row.insert("brand", product.toText(3));
                    row.insert("category", product.toText(4));
                }
                products.append(row);
            }
            reply(res, 200, QJsonObject{{"result", "success"},
                                        {"data", QJsonObject{{"quickscan_id", QString::number(id)},
                                                             {"location_id", QString::number(find.toInt(0))},
                                                             {"products", products}}}});
            return;
        }
    }
    // Reached by a POST to an existing scan without "/email", by a GET of "api/quickscan" without
    // an id, and by methods such as PUT or DELETE.
    reply(res, 405, SyncApi::error("Method not allowed"));
}

// False for an unknown client as well as for a wrong secret; token() gives the same answer for
// both. The iteration count is read from the client's row, so clients may be stored with different
// counts.
bool OAuthApi::checkClient(const QString &client_id, const QString &secret)
{
    Statement find(m_store.db(), "SELECT salt, hash, iterations FROM srv_oauthclients WHERE client_id=?");
    find.bind(1, client_id);
    if (!find.next())
        return false;
    PasswordHash stored;
    stored.salt = find.value(0).toByteArray().toStdString();
    stored.hash = find.value(1).toByteArray().toStdString();
    stored.iterations = static_cast<int>(find.toInt(2));
    return verifyPassword(secret.toStdString(), stored);
}

// Works in a fixed order: the client first, then the grant, which settles user_id, and last the
// new tokens. A refusal at either of the first two steps returns before a token is saved.
void OAuthApi::token(const httplib::Request &req, httplib::Response &res)
{
    const QUrlQuery form = formFields(req.body);

    // Client credentials: HTTP Basic, or the form fields.
    QString client_id = field(form, "client_id");
    QString client_secret = field(form, "client_secret");
    const std::string authorization = req.get_header_value("Authorization");
    if (authorization.rfind("Basic ", 0) == 0) {
        const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(authorization.substr(6)));
        const int colon = decoded.indexOf(':');
        // The header wins over the form fields, but only with a non-empty id before the colon. The
        // split is at the first colon and both halves are percent-decoded afterwards, so
        // "shop:a%3Ab" gives the id "shop" and the secret "a:b".
        if (colon > 0) {
            client_id = QUrl::fromPercentEncoding(decoded.left(colon));
            client_secret = QUrl::fromPercentEncoding(decoded.mid(colon + 1));
        }
    }
    if (client_id.isEmpty()) {
        res.set_header("WWW-Authenticate", "Basic realm=\"ravel\"");
        reply(res, 401, oauthError("invalid_client", "Client authentication required"));
        return;
    }
    if (!checkClient(client_id, client_secret)) {
        res.set_header("WWW-Authenticate", "Basic realm=\"ravel\"");
        reply(res, 401, oauthError("invalid_client", "Unknown client or wrong secret"));
        return;
    }

    const QString grant = field(form, "grant_type");
    qint64 user_id = 0;
    if (grant == "password") {
        const QJsonObject credentials{{"username", field(form, "username")}, {"password", field(form, "password")}};
        if (!m_sync.authenticate(credentials, &user_id)) {
            reply(res, 400, oauthError("invalid_grant", "Incorrect username or password"));
            return;
        }
    } else if (grant == "refresh_token") {
        // The table holds hashes, so the token sent is hashed to find its row. The query also
        // wants the kind "refresh" and the same client, so an access token, or a refresh token
        // issued to another client, finds nothing.
        const std::string hash = sha256Hex(field(form, "refresh_token").toStdString());
        Statement find(m_store.db(), "SELECT user_id FROM srv_tokens WHERE token_hash=? AND kind='refresh' "
                                     "AND client_id=? AND expires>?");
        find.bind(1, QString::fromStdString(hash)).bind(2, client_id).bind(3, Store::now());
        if (!find.next()) {
            reply(res, 400, oauthError("invalid_grant", "Unknown or expired refresh token"));
            return;
        }
        user_id = find.toInt(0);
        // A refresh token works once: its row goes before the new pair is made, and the client
        // must keep the new refresh token from the reply. The access token issued along with it
        // stays valid until its own expiry.
        Statement used(m_store.db(), "DELETE FROM srv_tokens WHERE token_hash=?");
        used.bind(1, QString::fromStdString(hash)).exec();
    } else {
        reply(res, 400, oauthError("unsupported_grant_type", "Only the password and refresh_token grants are offered"));
        return;
    }

    // Each successful grant clears out expired tokens of all users, which keeps the table from
    // growing. The lookups ask for expires>now, so a token that expires this very second is
    // already refused and may go.
    Statement purge(m_store.db(), "DELETE FROM srv_tokens WHERE expires<=?");
    purge.bind(1, Store::now()).exec();
    const std::string access = randomHex(32);
    const std::string refresh = randomHex(32);
    Statement save(m_store.db(), "INSERT INTO srv_tokens (token_hash, kind, user_id, client_id, expires) VALUES (?, ?, ?, ?, ?)");
    // The hash is what gets saved; the plain token exists in the reply alone and cannot be read
    // back later.
    save.bind(1, QString::fromStdString(sha256Hex(access))).bind(2, QStringLiteral("access")).bind(3, user_id)
        .bind(4, client_id).bind(5, expiry(kAccessSeconds)).exec();
    // SQLite takes no new bindings on a statement that has run until it is reset, so this must
    // come before the second set of values.
    save.reset();
    save.bind(1, QString::fromStdString(sha256Hex(refresh))).bind(2, QStringLiteral("refresh")).bind(3, user_id)
        .bind(4, client_id).bind(5, expiry(kRefreshSeconds)).exec();

    QString scope = field(form, "scope");
    if (scope.isEmpty())
        scope = QStringLiteral("readonly write");
    reply(res, 200, QJsonObject{{"access_token", QString::fromStdString(access)},
                                {"token_type", "Bearer"},
                                {"expires_in", kAccessSeconds},
                                {"refresh_token", QString::fromStdString(refresh)},
                                {"scope", scope}});
}

// Returns the user of a live access token, or 0 when the header is missing, is not a bearer token
// or matches no row. The join on users is made at each request, so a token stops working as soon
// as its user's status is no longer 0, even before it expires.
qint64 OAuthApi::bearerUser(const httplib::Request &req)
{
    const std::string authorization = req.get_header_value("Authorization");
    // The prefix "Bearer " is 7 characters long, so a header of that size or less holds no token.
    if (authorization.rfind("Bearer ", 0) != 0 || authorization.size() <= 7)
        return 0;
    const std::string hash = sha256Hex(authorization.substr(7));
    Statement find(m_store.db(), "SELECT t.user_id FROM srv_tokens t JOIN users u ON u.user_id=t.user_id "
                                 "WHERE t.token_hash=? AND t.kind='access' AND t.expires>? AND u.status=0");
    find.bind(1, QString::fromStdString(hash)).bind(2, Store::now());
    return find.next() ? find.toInt(0) : 0;
}

} // namespace devserver
