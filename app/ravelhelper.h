#pragma once
// RavelHelper: the program's class of static utility functions. Each group
// of functions lives in its own source file; add new groups as a block of
// their own at the end of the class.

#include "app/core/permissions.h"
#include "sync/gzipframing.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QMap>
#include <QStringList>

class RavelHelper
{
public:
    RavelHelper() = delete;

    // ---- Product images, currency, check digits, re-finding records and
    //      product field keys (models/products/ravelhelper_products.cpp) ----

    // Stored media address -> loadable address (local copy, else server copy;
    // catalogue images with the current catalogue token).
    static QVariant getImage(const QVariant &image);
    // The same for the thumbnail of an image.
    static QVariant getImageSmall(const QVariant &image);
    // Local copy address -> server address (for exports).
    static QVariant getImageURL(const QVariant &image);
    // Currency code -> locale name: "en_gb", "nl_nl", "en_us" for USD, no
    // code or a code no locale writes, else a locale of that currency.
    static QVariant currencyLocale(const QVariant &currencyCode);
    // Amount as currency text in the locale of the currency code.
    static QVariant formatCurrency(const QVariant &amount, const QVariant &currencyCode);
    // An amount as currency text in `locale`, with its symbol, placement and
    // currency decimals, always in Latin digits (a locale that writes other
    // digits takes "." and "," as its separators), as exports and
    // spreadsheets read them.
    static QString currencyText(double amount, const QLocale &locale);
    // The number of decimals of a currency (3 for KWD, 0 for JPY, 2 when
    // the code is unknown).
    static int currencyDecimals(const QVariant &currencyCode);
    // An amount rounded to its currency's decimals.
    static double currencyAmount(double amount, const QVariant &currencyCode);
    // The account's currency code ("recurringcurrency" of the client row);
    // empty when there is none.
    static QString accountCurrency();
    // An amount as a number: a number unchanged, text read with a dot as
    // decimal separator, else in the currency's own locale; 0 otherwise.
    static double amountValue(const QVariant &amount, const QString &currencyCode = QString());

    // Address as stored: a local copy or server copy of a cached file becomes
    // "ravel://..."; a catalogue address carries the token placeholder.
    static QString storableImage(const QString &image);
    // The start of every catalogue image address.
    static QString catalogueImagePrefix();
    // Stands in a stored catalogue address in place of the token.
    static QString catalogueTokenPlaceholder();
    // The local file address form of a path ("file:///..." style).
    static QString localFileAddress(const QString &path);

    // GS1 check digit appended to the data digits.
    static QString addCheckDigit(const QString &barcode);
    // A product row found again by its creation time (and, when given, its
    // creator and SKU); 0 when none or ambiguous.
    static int getNewId(const QDateTime &created);
    static int getNewId(const QDateTime &created, int createdby, const QString &sku);
    // The newest value of a custom field created by the current user.
    static int getNewId(int productfield_id);

    // Title of a base or picker product field key; empty for other keys.
    static QString fieldTitle(const QString &field);
    // One product's value of a base, column or audit key; empty text if none.
    static QVariant getProductFieldValue(int product_id, const QByteArray &field);
    // The product list columns ({field, title} maps).
    static QVariantList getProductListFields(bool all);

    // ---- Stock sets (models/stock/ravelhelper_stock.cpp) ----
    // The writers read the acting user from the settings store ("user_id")
    // and refuse to write without one; each runs on the calling thread's own
    // database connection (Database::connection()).
    static int createQuantity(QString owner);
    static bool updateQuantity(int quantity_id, QMap<int, int> products, QStringList epcs);
    static bool matchQuantity(int source, int recipient, bool savehistory);
    // `at`: when the tags' items came in (a label run's print), in the
    // stored clock; now when empty. The movement's history is stamped so.
    static bool increaseStockByTags(int location_id, QStringList epcs, const QString &at = QString());
    static int getQuantityTotal(int quantity_id);
    static int getTagsTotal(int quantity_id);
    // The stock check of a location created at that time; 0 when none.
    static int getNewId(int location_id, QDateTime created);

    // ---- Permission tests: the ground's (app/core/permissions.h) under the
    //      helper's names ----
    static bool secureAccess(const QString &section, const QString &level, int id)
    {
        return Permissions::secureAccess(section, level, id);
    }
    static bool locationWithinFilter(const QVariantList &location_filters, int location_id)
    {
        return Permissions::locationWithinFilter(location_filters, location_id);
    }
    static bool productCheckCreator(int product_id) { return Permissions::productCheckCreator(product_id); }

    // ---- Product-filter statement (models/products/ravelhelper_filters.cpp) ----
    // Criteria map -> "SELECT product_id FROM products[ WHERE ...][ LIMIT n]";
    // the bare text means that no criterion applies.
    static QString productFilterQuery(const QVariantMap &filter, int limit);
    // The free-text condition of the product-filter statement.
    static QString freeTextCondition(const QString &searchstring, bool perProduct = false);
    // "4, x,9" -> "4,9": the whole numbers of a comma-separated id list.
    static QString filterIdList(const QString &ids);
    // A value as a plain number for a statement (0 when it is not one).
    static QString filterNumber(const QVariant &value);

    // ---- Gzip framing of request bodies (sync/gzipframing.cpp) ----
    static QByteArray gzipCompress(const QByteArray &data) { return GzipFraming::gzipCompress(data); }
    static quint32 crc32(const QByteArray &data) { return GzipFraming::crc32(data); }

    // ---- Display templates: generated QML (display/ravelhelper_templates.cpp)
    //      and product lists of template zones (display/ravelhelper_productlists.cpp) ----
    // A template document -> QML text; live or static, with or without import
    // lines; `instance` numbers the root and product model ids. Never fails:
    // every failure gives the error screen.
    static QVariant qmlFromJson(const QVariant &json, int product_id, bool live, bool imports, int instance);
    static QVariant qmlFromJson(const QVariant &json, int product_id, bool imports, int instance);
    static QVariant errorTemplate(const QString &message);
    // The id, size, position and entry animation lines of one zone item.
    static QString qmlZoneGeometry(const QString &id, const QVariantMap &zone, const QJsonObject &templateObject, bool live);
    // A QColor as "#AARRGGBB"; any other value unchanged.
    static QVariant colourToHex(const QVariant &value);
    static QVariantList getProductFilter(const QVariantMap &productfilter, int items);
    static QVariantList getSpecificProducts(const QVariantList &product_ids, int items);
    static QVariantList getProductVariations(int product_id, const QString &groupingfield, const QString &displayfield,
                                             bool unique, int items);
    static QVariantList getRelated(int product_id, const QVariantList &matchfilter, int limit);
    static int firstProductFromFilter(const QVariant &filterjson);
    // ---- Report texts (models/reports/ravelhelper_reports.cpp) ----
    // Saved filter criteria (JSON text) -> "<br />"-separated rich-text lines;
    // titles and search texts are HTML-escaped.
    static QVariant filterTitleFromJson(const QVariant &value);
    // The criteria's location scope -> one title line.
    static QVariant locationsTitleFromJson(const QVariant &value);
    // Seconds -> "1h2m5s".
    static QVariant secondsToDuration(const QVariant &value);
};
