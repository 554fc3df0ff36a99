// RavelHelper: product images, currency, check digits, re-finding records
// and product field keys.

#include "app/ravelhelper.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"

#include "app/core/database.h"
#include "app/core/mediapath.h"
#include "app/core/logsafe.h"
#include "framesdata/framesdataapi.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace {

// Reads one setting as text; a key that isn't set gives an empty string, which the callers that
// compare or replace with the cache address have to test for.
QString setting(const QString &key)
{
    SettingsStore settings;
    return settings.value(key).toString();
}

} // namespace

QString RavelHelper::catalogueImagePrefix()
{
    return FramesDataApi::apiAddress() + QStringLiteral("/api/images");
}

QString RavelHelper::catalogueTokenPlaceholder()
{
    return FramesDataApi::ticketPlaceholder();
}

// getImage and getImageURL both build file addresses here, so the prefix that getImageURL compares
// with has the same form as the addresses getImage hands out.
QString RavelHelper::localFileAddress(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

// Turns a stored image reference into an address that can be loaded. A media reference becomes a
// local file address or, failing that, a cache server address; a catalogue address gets the stored
// ticket; anything else comes back unchanged. storableImage does the reverse before saving.
QVariant RavelHelper::getImage(const QVariant &image)
{
    const QString s = image.toString();
    if (s.isEmpty())
        return image;
    qDebug() << QString(QStringLiteral("RavelHelper::getImage(") + LogSafe::redactedText(s) + QStringLiteral(")"));
    if (s.startsWith(QLatin1String(MediaPath::scheme))) {
        const QString local = MediaPath::resolve(s);
        // An empty path means the reference did not resolve inside the media folder, so an empty
        // address is returned instead of falling through to the server.
        if (local.isEmpty()) {
            qWarning() << "RavelHelper::getImage: address leaves the media folder";
            return QString();
        }
        if (QFile::exists(local))
            return localFileAddress(local);
        // The file is not on this device: the same reference is pointed at the cache server by
        // putting its address where the scheme stood.
        QString server = s;
        server.replace(QLatin1String(MediaPath::scheme), setting(QStringLiteral("cacheurl")));
        return server;
    }
    if (FramesDataApi::isImageAddress(s)) {
        const QString token = FramesDataApi::storedTicket();
        // Without a stored ticket the result is an empty string, not the bare catalogue address.
        if (token.isEmpty())
            return QString();
        return FramesDataApi::withTicket(s, token);
    }
    return image;
}

// Picks the small variant of an image. Media files keep it in a "small" folder beside "source", so
// the path is rewritten and getImage then chooses between disk and server; catalogue addresses ask
// for it through their size parameter.
QVariant RavelHelper::getImageSmall(const QVariant &image)
{
    const QString s = image.toString();
    if (s.isEmpty())
        return image;
    if (s.startsWith(QLatin1String(MediaPath::scheme))) {
        QString t = s;
        t.replace(QLatin1String("/source/"), QLatin1String("/small/"));
        return getImage(t);
    }
    if (FramesDataApi::isImageAddress(s)) {
        const QString token = FramesDataApi::storedTicket();
        if (token.isEmpty())
            return QString();
        // Both larger sizes are mapped to Thumb; an address with another size, or none, keeps what
        // it has.
        QString t = FramesDataApi::withTicket(s, token);
        t.replace(QLatin1String("&size=XL"), QLatin1String("&size=Thumb"));
        t.replace(QLatin1String("&size=Large"), QLatin1String("&size=Thumb"));
        return t;
    }
    const QString root = MediaPath::root();
    const QString cacheurl = setting(QStringLiteral("cacheurl"));
    // An address that was already resolved, to disk or to the cache server, is taken back to its
    // media reference first. An empty cache address must be kept out of the test, because every
    // string contains the empty string.
    if (s.contains(root) || (!cacheurl.isEmpty() && s.contains(cacheurl))) {
        QString t = s;
        // The "file:" part has to go before the root is replaced. Otherwise it would stay in front
        // of the scheme, and getImage, which looks for the scheme at the very start, would return
        // the text unresolved.
        if (t.startsWith(QLatin1String("file:")))
            t = QUrl(t).toLocalFile();
        t.replace(root, QLatin1String(MediaPath::scheme));
        // Replacing an empty string would insert the scheme between all the characters of the
        // path.
        if (!cacheurl.isEmpty())
            t.replace(cacheurl, QLatin1String(MediaPath::scheme));
        t.replace(QLatin1String("/source/"), QLatin1String("/small/"));
        return getImage(t);
    }
    return image;
}

// Converts a local media file address into its cache server address, for use outside this device.
// Only the prefix is swapped: what follows the media root is appended to the cache address as it
// stands. Other addresses are returned unchanged.
QVariant RavelHelper::getImageURL(const QVariant &image)
{
    const QString s = image.toString();
    const QString localPrefix = localFileAddress(MediaPath::root());
    qDebug() << "getImageURL called imageurl: " << s << " datadir: " << localPrefix;
    if (s.startsWith(localPrefix)) {
        qDebug() << "getImageURL inside if";
        return setting(QStringLiteral("cacheurl")) + s.mid(localPrefix.size());
    }
    return image;
}

// Brings a displayed image address back to the form that is saved, so that the record does not
// depend on this device's media folder, the current cache address or the current ticket.
QString RavelHelper::storableImage(const QString &image)
{
    if (image.startsWith(QLatin1String("file:"))) {
        const QString ref = MediaPath::toReference(QUrl(image).toLocalFile());
        // A file for which there is no media reference keeps its full file address.
        if (!ref.isEmpty())
            return ref;
        return image;
    }
    const QString cacheurl = setting(QStringLiteral("cacheurl"));
    // An empty prefix matches every string, so without the first test each address would be given
    // the media scheme when no cache address is set.
    if (!cacheurl.isEmpty() && image.startsWith(cacheurl))
        return QLatin1String(MediaPath::scheme) + image.mid(cacheurl.size());
    // The placeholder goes in where a live ticket would be; getImage puts the stored ticket in
    // again when the image is shown.
    if (FramesDataApi::isImageAddress(image) && image.contains(QLatin1String("auth=")))
        return FramesDataApi::withTicket(image, catalogueTokenPlaceholder());
    return image;
}

namespace {

// A locale of each currency code that a locale writes: the one of the
// country the code's first two letters name, else the first of the locales
// that are their country's own (so an amount carries its own currency's
// symbol or code).
QHash<QString, QString> currencyLocales()
{
    QHash<QString, QString> own, first;
    for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
        const QString code = l.currencySymbol(QLocale::CurrencyIsoCode).toLower();
        // Skips locales without a three-letter currency code and those that are not the default
        // locale of their country, so a minority language does not decide how a currency is
        // written.
        if (code.size() != 3 || QLocale(QLocale::AnyLanguage, l.country()).name() != l.name())
            continue;
        const QString name = l.name();
        // The country part of the name is compared with the first two letters of the code: for
        // "jpy", ja_JP gives "JP", which matches "jp", so ja_JP is chosen even if another locale
        // with that currency came earlier.
        if (name.section(QLatin1Char('_'), 1).compare(code.left(2), Qt::CaseInsensitive) == 0 && !own.contains(code))
            own.insert(code, name);
        if (!first.contains(code))
            first.insert(code, name);
    }
    // Codes whose first two letters matched no country, as with currencies shared by several
    // countries, fall back to the first locale found.
    for (auto it = first.constBegin(); it != first.constEnd(); ++it)
        if (!own.contains(it.key()))
            own.insert(it.key(), it.value());
    return own;
}

} // namespace

// Maps a currency code, in either case, to the locale name that the amount methods below read and
// write with. Three currencies are fixed: the euro needs it because many countries share it. An
// empty or unknown code gives en_us, so callers get a usable locale name for any input.
QVariant RavelHelper::currencyLocale(const QVariant &currencyCode)
{
    const QString code = currencyCode.toString().toLower();
    if (code == QLatin1String("gbp"))
        return QStringLiteral("en_gb");
    if (code == QLatin1String("eur"))
        return QStringLiteral("nl_nl");
    if (code == QLatin1String("usd") || code.isEmpty())
        return QStringLiteral("en_us");
    // Going through all locales is slow, so the table is built once, on the first code that is not
    // fixed above. Its keys are lower case, like the code looked up.
    static const QHash<QString, QString> locales = currencyLocales();
    return locales.value(code, QStringLiteral("en_us"));
}

// Reads an amount that may be a number or typed text. The plain form with a decimal point is tried
// first, then the currency's own notation. With "eur", "12.50" is read by the first attempt, while
// "12,50" fails there and is read by the Dutch locale; both give 12.5. Text that neither can read
// gives 0.
double RavelHelper::amountValue(const QVariant &amount, const QString &currencyCode)
{
    if (Database::isNumeric(amount))
        return amount.toDouble();
    if (amount.canConvert<QString>()) {
        const QString text = amount.toString().trimmed();
        bool ok = false;
        const double v = QLocale::c().toDouble(text, &ok);
        if (ok)
            return v;
        if (!currencyCode.isEmpty()) {
            const QLocale locale(currencyLocale(currencyCode).toString());
            // A locale that also uses a point is not tried, since the first attempt has already
            // dealt with that notation.
            if (locale.decimalPoint() != QLatin1Char('.')) {
                const double lv = locale.toDouble(text, &ok);
                if (ok)
                    return lv;
            }
        }
    }
    return 0.0;
}

// The same code decides how the amount is read and how it is written, so typed text in the
// currency's notation is formatted in that notation too.
QVariant RavelHelper::formatCurrency(const QVariant &amount, const QVariant &currencyCode)
{
    const QLocale locale(currencyLocale(currencyCode).toString());
    return currencyText(amountValue(amount, currencyCode.toString()), locale);
}

// Writes the amount in the locale's currency format but with the digits 0 to 9. A locale that
// already uses them keeps its own separators, such as the Dutch decimal comma. For one with other
// digits, the digits, decimal point and group separator are replaced one by one, giving text like
// 1,234.50 with the locale's symbol still in place.
QString RavelHelper::currencyText(double amount, const QLocale &locale)
{
    QString text = locale.toCurrencyString(amount);
    if (locale.zeroDigit() == QLatin1Char('0'))
        return text;
    const QChar point = locale.decimalPoint();
    const QChar group = locale.groupSeparator();
    for (QChar &c : text) {
        if (c == point)
            c = QLatin1Char('.');
        else if (c == group)
            c = QLatin1Char(',');
        else if (c.isDigit() && c.digitValue() >= 0)
            c = QChar(QLatin1Char('0').unicode() + c.digitValue());
    }
    return text;
}

int RavelHelper::currencyDecimals(const QVariant &currencyCode)
{
    // The locale's currency text of zero holds as many zeros after its
    // decimal point as the currency has decimals.
    const QLocale locale(currencyLocale(currencyCode).toString());
    const QString zero = locale.toCurrencyString(0.0);
    const int first = zero.indexOf(locale.zeroDigit());
    // The search starts at the first zero, so a point inside a currency symbol written before the
    // number is not taken for the decimal point.
    const int point = first < 0 ? -1 : zero.indexOf(locale.decimalPoint(), first);
    if (point < 0)
        return 0;
    int decimals = 0;
    // Counting stops at the first character that is not a zero, which leaves out a symbol written
    // after the number: "0,00 €" gives 2. A currency without decimals has already returned 0.
    for (int i = point + 1; i < zero.size() && zero.at(i) == locale.zeroDigit(); ++i)
        ++decimals;
    return decimals;
}

double RavelHelper::currencyAmount(double amount, const QVariant &currencyCode)
{
    double scale = 1.0;
    for (int i = currencyDecimals(currencyCode); i > 0; --i)
        scale *= 10.0;
    return double(qRound64(amount * scale)) / scale;
}

// An empty string covers a failed query, a missing client row and an empty column alike;
// currencyLocale treats it as US dollars.
QString RavelHelper::accountCurrency()
{
    QSqlQuery q(Database::connection());
    if (q.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && q.next())
        return q.value(0).toString();
    return QString();
}

// Appends the GTIN check digit. The barcode must come without one, since nothing here tests
// whether it is already there. An empty barcode stays empty.
QString RavelHelper::addCheckDigit(const QString &barcode)
{
    qDebug() << "addCheckDigit(QString barcode)" << barcode;
    if (barcode.isEmpty())
        return barcode;
    qDebug() << "barcode.length()" << barcode.length();
    int sum = 0;
    int weight = 3;
    // Weights run 3, 1, 3 from the right, so the same loop serves every barcode length without
    // padding. A character that is not a digit counts as 0 but still takes up a position.
    for (int i = barcode.size() - 1; i >= 0; --i) {
        const QChar c = barcode.at(i);
        const int digit = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
        sum += digit * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // The outer remainder turns 10 into 0. For "1234567" the sum is 21+6+15+4+9+2+3 = 60, so 10 -
    // 0 = 10 becomes 0 and the result is "12345670".
    const int check = (10 - sum % 10) % 10;
    qDebug() << "Check Digit: " << check;
    return barcode + QString::number(check);
}

// Finds a product again by its creation second, taking the most recently modified row if several
// share it. Returns 0 when there is no row or the query fails.
int RavelHelper::getNewId(const QDateTime &created)
{
    qDebug() << "getNewId old: " << 0;
    // The date-time is written as it stands, with no change of time zone, so it must be in the
    // same zone as the stored text. Milliseconds are dropped, as the column holds whole seconds.
    const QString when = created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QSqlQuery query(Database::connection());
    query.prepare(QStringLiteral("SELECT product_id FROM products WHERE created=:created ORDER BY modified DESC LIMIT 1"));
    query.bindValue(QStringLiteral(":created"), when);
    int id = 0;
    if (query.exec()) {
        qDebug() << "getNewId QUERY SUCCESS: " << query.lastQuery();
        if (query.next())
            id = query.value(0).toInt();
    } else {
        qDebug() << "getNewId QUERY FAILED: " << query.lastQuery();
        qDebug() << "getNewId FAILED ERROR: " << query.lastError().text();
    }
    qDebug() << "getNewId created: " << when;
    qDebug() << "getNewId new: " << id;
    return id;
}

int RavelHelper::getNewId(const QDateTime &created, int createdby, const QString &sku)
{
    qDebug() << "getNewId old: " << 0;
    const QString when = created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QSqlQuery query(Database::connection());
    // Another product made in the same second (here or on another device)
    // must not be taken for this one: creator and SKU travel with the row.
    query.prepare(QStringLiteral("SELECT product_id, status FROM products WHERE created=:created AND createdby=:createdby AND sku=:sku ORDER BY modified DESC"));
    query.bindValue(QStringLiteral(":created"), when);
    query.bindValue(QStringLiteral(":createdby"), createdby);
    // A null string would bind as NULL, and sku=NULL is true for no row, so a product without a
    // SKU is looked up with ''.
    query.bindValue(QStringLiteral(":sku"), sku.isNull() ? QStringLiteral("") : sku);
    int id = 0;
    if (query.exec()) {
        qDebug() << "getNewId QUERY SUCCESS: " << query.lastQuery();
        QList<int> all;
        QList<int> live;
        while (query.next()) {
            all << query.value(0).toInt();
            if (query.value(1).toInt() == 0)
                live << query.value(0).toInt();
        }
        // A single match is taken whatever its status. Among several, the row is taken only if
        // exactly one has status 0: one live and one deleted row give the live id, while two live
        // rows give 0, because nothing tells them apart.
        if (all.size() == 1)
            id = all.first();
        else if (live.size() == 1)
            id = live.first();
    } else {
        qDebug() << "getNewId QUERY FAILED: " << query.lastQuery();
        qDebug() << "getNewId FAILED ERROR: " << query.lastError().text();
    }
    qDebug() << "getNewId created: " << when;
    qDebug() << "getNewId new: " << id;
    return id;
}

// Returns the current user's newest value of a custom field. Creation times can be equal, so
// modification time and then the higher id decide. No value and a failed query both give 0.
int RavelHelper::getNewId(int productfield_id)
{
    QSqlQuery query(Database::connection());
    // Only this user's values: another user's value of the same field made
    // in the same second is not the one the editor has just created.
    query.prepare(QStringLiteral("SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id=:productfield_id AND createdby=:createdby ORDER BY created DESC, modified DESC, productfieldvalue_id DESC LIMIT 1"));
    query.bindValue(QStringLiteral(":productfield_id"), productfield_id);
    query.bindValue(QStringLiteral(":createdby"), SessionState::userId());
    if (!query.exec()) {
        qDebug() << "QUERY FAILED: " << query.lastQuery();
        qDebug() << "FAILED ERROR: " << query.lastError().text();
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

// Gives the heading for a field key in the form productFilterQuery uses, with a colon before the
// id, as in "productpricegroup:5" or "customfield:7". getProductListFields builds its keys
// differently, without a colon. An unknown key, or an id that isn't found, gives a null string.
QString RavelHelper::fieldTitle(const QString &field)
{
    static const QList<QPair<QString, QString>> base{
        {"gtin", "GTIN"}, {"sku", "SKU"}, {"title", "Title"}, {"description", "Description"},
        {"category", "Category"}, {"brand", "Brand"}, {"manufacturer", "Manufacturer"},
        {"manufacturer_partno", "Manufacturer Part No."}, {"image", "Image URL"},
        {"colour1", "Colour 1"}, {"colour2", "Colour 2"}, {"price", "Cost Price"}};
    for (const auto &entry : base) {
        if (entry.first == field)
            return entry.second;
    }
    if (field.left(17) == QLatin1String("productpricegroup")) {
        QSqlQuery query(Database::connection());
        query.prepare(QStringLiteral("SELECT title FROM productpricegroups WHERE productpricegroup_id=:productpricegroup_id"));
        // Position 18 is just after the 17 letters and the colon.
        query.bindValue(QStringLiteral(":productpricegroup_id"), field.mid(18).toInt());
        if (query.exec() && query.next())
            return query.value(0).toString();
    }
    if (field.left(11) == QLatin1String("customfield")) {
        QSqlQuery query(Database::connection());
        query.prepare(QStringLiteral("SELECT title FROM productfields WHERE productfield_id=:productfield_id"));
        query.bindValue(QStringLiteral(":productfield_id"), field.mid(12).toInt());
        if (query.exec() && query.next())
            return query.value(0).toString();
    }
    return QString();
}

// Reads one field of one product, using the keys that getProductListFields builds: "pricegroup5"
// is the amount in price group 5, "productfield7" the value of custom field 7. Classifications and
// users give their title or name instead of the id. An unknown field, a missing row or a failed
// query gives an empty string.
QVariant RavelHelper::getProductFieldValue(int product_id, const QByteArray &fieldBytes)
{
    const QString field = QString::fromLatin1(fieldBytes);
    QSqlDatabase db = Database::connection();
    QString sql;
    if (field.left(10) == QLatin1String("pricegroup")) {
        // The id goes through toInt before it is written into the statement, so whatever follows
        // the prefix ends up as a whole number, 0 if it can't be read.
        sql = QStringLiteral("SELECT amount FROM productprices WHERE product_id=:product_id AND productpricegroup_id=%1 LIMIT 1")
                  .arg(field.mid(10).toInt());
    } else if (field.left(12) == QLatin1String("productfield")) {
        sql = QStringLiteral("SELECT pfv.value FROM productfieldproducts AS pfp LEFT JOIN productfieldvalues AS pfv ON pfv.productfieldvalue_id = pfp.productfieldvalue_id WHERE pfp.product_id=:product_id AND pfp.status=0 AND pfp.productfieldvalue_id IN (SELECT productfieldvalue_id FROM productfieldvalues WHERE productfield_id=%1) LIMIT 1")
                  .arg(field.mid(12).toInt());
    } else if (field == QLatin1String("category")) {
        // With the left join, a product without a category still gives a row, whose title is null.
        sql = QStringLiteral("SELECT c.title FROM products AS p LEFT JOIN categories AS c ON p.category_id=c.category_id WHERE p.product_id=:product_id LIMIT 1");
    } else if (field == QLatin1String("brand")) {
        sql = QStringLiteral("SELECT b.title FROM products AS p LEFT JOIN brands AS b ON p.brand_id=b.brand_id WHERE p.product_id=:product_id LIMIT 1");
    } else if (field == QLatin1String("manufacturer")) {
        sql = QStringLiteral("SELECT m.title FROM products AS p LEFT JOIN manufacturers AS m ON p.manufacturer_id=m.manufacturer_id WHERE p.product_id=:product_id LIMIT 1");
    } else if (field == QLatin1String("createdby")) {
        sql = QStringLiteral("SELECT uc.name AS createdby FROM products AS p LEFT JOIN users AS uc ON p.createdby=uc.user_id WHERE p.product_id=:product_id LIMIT 1");
    } else if (field == QLatin1String("modifiedby")) {
        sql = QStringLiteral("SELECT um.name AS modifiedby FROM products AS p LEFT JOIN users AS um ON p.modifiedby=um.user_id WHERE p.product_id=:product_id LIMIT 1");
    } else {
        // Only a real column of products is written into the statement.
        const QSqlRecord columns = db.record(QStringLiteral("products"));
        // indexOf ignores case, so the name found is compared again to accept just the exact
        // spelling.
        if (field.isEmpty() || columns.indexOf(field) < 0 || columns.fieldName(columns.indexOf(field)) != field)
            return QString();
        // A column name can't be bound like a value, so it is written into the text, quoted by the
        // driver.
        sql = QStringLiteral("SELECT %1 FROM products WHERE product_id=:product_id LIMIT 1")
                  .arg(db.driver()->escapeIdentifier(field, QSqlDriver::FieldName));
    }
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return QString();
    query.bindValue(QStringLiteral(":product_id"), product_id);
    if (query.exec() && query.next())
        return query.value(0);
    return QString();
}

// Builds the product list's columns in display order: the fixed fields, then live price groups,
// then live custom fields, then the audit fields. With all set, every live group and custom field
// is included; otherwise just those switched on in the settings.
QVariantList RavelHelper::getProductListFields(bool all)
{
    QVariantList list;
    auto add = [&list](const QString &field, const QString &title) {
        list.append(QVariantMap{{QStringLiteral("field"), field}, {QStringLiteral("title"), title}});
    };
    add("imagesmall", "Image");
    add("gtin", "GTIN");
    add("sku", "SKU");
    add("title", "Title");
    add("description", "Description");
    add("category", "Category");
    add("brand", "Brand");
    add("manufacturer", "Manufacturer");
    add("manufacturer_partno", "Manufacturer Part No.");
    add("colour1", "Colour 1");
    add("colour2", "Colour 2");
    add("price", "Cost Price");

    SettingsStore settings;
    QSqlDatabase db = Database::connection();
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
            while (query.next()) {
                const QString key = QStringLiteral("pricegroup%1").arg(query.value(QStringLiteral("productpricegroup_id")).toInt());
                // A key with no setting reads as false, so a new price group stays out of the list
                // until its "productlist/" entry is turned on.
                if (all || settings.value(QStringLiteral("productlist/%1").arg(key)).toBool())
                    add(key, query.value(QStringLiteral("title")).toString());
            }
        }
    }
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT * FROM productfields WHERE status=0"))) {
            while (query.next()) {
                // The id follows the prefix directly, because getProductFieldValue reads it from
                // position 12; a change to the key has to be made in both places.
                const QString key = QStringLiteral("productfield%1").arg(query.value(QStringLiteral("productfield_id")).toInt());
                if (all || settings.value(QStringLiteral("productlist/%1").arg(key)).toBool())
                    add(key, query.value(QStringLiteral("title")).toString());
            }
        }
    }
    add("created", "Created");
    add("createdby", "Created By");
    add("modified", "Modified");
    add("modifiedby", "Modified By");
    return list;
}
