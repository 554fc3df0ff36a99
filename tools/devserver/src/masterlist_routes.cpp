/*
 * Answers a keyword search over the products with a JSON list. The handler splits the keyword into
 * words, builds one SQL condition per word, then binds each word as an escaped LIKE pattern, so
 * request text never becomes part of the SQL. The database is touched only under the shared mutex,
 * and the reply is built from rows copied out before it is released.
 */
#include "masterlist_routes.h"

#include <httplib.h>
#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace devserver {

namespace {

// A classification missing through the LEFT JOINs comes back as NULL and ends up as an empty
// string in the JSON.
QString columnText(sqlite3_stmt *stmt, int i)
{
    const unsigned char *text = sqlite3_column_text(stmt, i);
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

// LIKE pattern for a word, with the wildcards of the word escaped.
std::string likePattern(const QString &word)
{
    QString escaped = word;
    // The backslash goes first, or the ones added for % and _ would be doubled in turn. The word
    // 5%_a becomes %5\%\_a%.
    escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    escaped.replace(QStringLiteral("%"), QStringLiteral("\\%"));
    escaped.replace(QStringLiteral("_"), QStringLiteral("\\_"));
    return (QStringLiteral("%") + escaped + QStringLiteral("%")).toStdString();
}

} // namespace

void registerMasterListRoutes(httplib::Server &server, sqlite3 *db, std::mutex &dbMutex, const Authorise &authorise)
{
    // The handler keeps the db pointer and a reference to the mutex, so both must outlive the
    // server; authorise is copied.
    server.Get("/catalogaccess.php", [db, &dbMutex, authorise](const httplib::Request &req, httplib::Response &res) {
        if (authorise && !authorise(req, res))
            return;
        const QString keyword = QString::fromStdString(req.get_param_value("searchstring"));
        // A blank keyword gives no words and so no added conditions: the reply is then the first
        // 100 products with status 0 by title.
        const QStringList words = keyword.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QString sql = QStringLiteral(
            "SELECT p.sku, m.title, b.title, c.title, p.title, p.image FROM products AS p "
            "LEFT JOIN manufacturers AS m ON p.manufacturer_id=m.manufacturer_id "
            "LEFT JOIN brands AS b ON p.brand_id=b.brand_id "
            "LEFT JOIN categories AS c ON p.category_id=c.category_id WHERE p.status=0");
        // Each word must match at least one of six columns. Its numbered parameter is repeated
        // across them, so one bind serves all six: "red shoe" uses ?1 and ?2.
        for (int i = 0; i < words.size(); ++i)
            sql += QStringLiteral(" AND (p.sku LIKE ?%1 ESCAPE '\\' OR CAST(p.gtin AS TEXT) LIKE ?%1 ESCAPE '\\' OR p.title LIKE ?%1 ESCAPE '\\' "
                                  "OR m.title LIKE ?%1 ESCAPE '\\' OR b.title LIKE ?%1 ESCAPE '\\' OR c.title LIKE ?%1 ESCAPE '\\')")
                       .arg(i + 1);
        sql += QStringLiteral(" ORDER BY p.title LIMIT 100");

        QJsonArray results;
        {
            // Held from prepare to finalize, which also keeps sqlite3_errmsg tied to this
            // statement's error.
            std::lock_guard<std::mutex> lock(dbMutex);
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
                res.status = 500;
                res.set_content(QJsonDocument(QJsonObject{{"error", QString::fromUtf8(sqlite3_errmsg(db))}})
                                    .toJson(QJsonDocument::Compact).toStdString(),
                                "application/json");
                return;
            }
            for (int i = 0; i < words.size(); ++i) {
                const std::string pattern = likePattern(words.at(i));
                // The pattern is destroyed at the end of each round, so SQLITE_TRANSIENT makes
                // SQLite take its own copy.
                sqlite3_bind_text(stmt, i + 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
            }
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                results.append(QJsonObject{{"sku", columnText(stmt, 0)},
                                           {"manufacturer", columnText(stmt, 1)},
                                           {"brand", columnText(stmt, 2)},
                                           {"category", columnText(stmt, 3)},
                                           {"title", columnText(stmt, 4)},
                                           {"image", columnText(stmt, 5)}});
            }
            sqlite3_finalize(stmt);
        }
        res.set_content(QJsonDocument(QJsonObject{{"results", results}}).toJson(QJsonDocument::Compact).toStdString(),
                        "application/json");
    });
}

} // namespace devserver
