/*
 * Keeps one product record for QML and moves it between the properties and the database. The load
 * functions find a product id and fill the properties through the setters, which notify the views
 * and note unsaved edits. save() checks the values, uploads a newly chosen picture, then writes
 * the product row, custom fields, prices and template field values in one transaction before it
 * updates the members. The m_loading flag tells the setters that values come from a row and not
 * from a person. Label runs use the bulk reader for many products at once, and the EPC functions
 * hand out tag numbers and store them with their items.
 */
#include "productmodel.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/permissions.h"
#include "app/ravelhelper.h"
#include "app/core/logsafe.h"
#include "models/products/classificationmodels.h"
#include "models/products/mediaupload.h"
#include "app/core/mediapath.h"
#include "models/products/productcustomfields.h"
#include "models/products/productprices.h"
#include "models/products/productsql.h"
#include "readers/tagepc.h"
#include "sync/raveluploader.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One builder is shared by all ProductModel objects. As a static inside the function it is
// constructed on first use, so setTemplateQmlBuilder() may run early in start-up without depending
// on the order in which other statics are set up.
ProductModel::TemplateQmlBuilder &templateBuilder()
{
    static ProductModel::TemplateQmlBuilder builder;
    return builder;
}

// Turns a template document into QML text through the registered builder. Without a registered
// builder the result is an empty string and a warning in the log, so setTemplateQmlBuilder() has
// to run before the first getTemplate().
QVariant buildTemplateQml(const QVariant &json, int product_id)
{
    if (!templateBuilder()) {
        qWarning() << "ProductModel::getTemplate: no template builder registered";
        return QString();
    }
    return templateBuilder()(json, product_id, false, true, 1);
}

} // namespace

// The client's currency is read once here, and m_locale then formats prices for the life of the
// object. With no client row, or no locale for its currency, the C locale is used.
ProductModel::ProductModel(QQuickItem *parent)
    : QQuickItem(parent)
{
    // These two models get no QObject parent, so the destructor must delete them.
    m_customfields = new ProductCustomFieldsModel();
    m_prices = new ProductPricesModel();
    // A parentless QObject that is handed to QML can become the property of the JavaScript engine
    // and be collected by it. Explicit C++ ownership prevents that, and with it a second delete in
    // the destructor.
    QQmlEngine::setObjectOwnership(m_customfields, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(m_prices, QQmlEngine::CppOwnership);
    // The uploader has this object as its parent and is destroyed with it, which is why the
    // destructor does not delete it.
    m_uploader = new RavelUploader(this);
    m_uploader->setSection(QStringLiteral("products"));
    connect(m_uploader, &RavelUploader::uploadProgress, this, &ProductModel::getUploadProgress);

    QSqlQuery query;
    QString localeName;
    if (query.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && query.next())
        localeName = RavelHelper::currencyLocale(query.value(0)).toString();
    m_locale = localeName.isEmpty() ? QLocale::c() : QLocale(localeName);
}

ProductModel::~ProductModel()
{
    delete m_customfields;
    delete m_prices;
}

void ProductModel::setTemplateQmlBuilder(const TemplateQmlBuilder &builder)
{
    templateBuilder() = builder;
}

// Emits only on the change from saved to unsaved, so a run of edits gives one signal. The setters
// call it during load() as well; load() clears the flag at its end.
void ProductModel::markUnsaved()
{
    if (!m_unsavedchanges) {
        m_unsavedchanges = true;
        emit unsavedchangesChanged(true);
    }
}

// ---- loading ----

void ProductModel::load(int product_id)
{
    qDebug() << "ProductModel::load start: " << product_id;
    // Template field edits that were not saved belong to the product shown before, and would
    // otherwise be written to the new one by the next save().
    m_templateFieldValues.clear();
    // While this is set, setProduct_id() does not start another load under m_autoload,
    // setCategory(), setBrand() and setManufacturer() do not clear the ids set just before them,
    // and recheck() runs no queries between half-filled fields.
    m_loading = true;
    QSqlQuery query;
    query.prepare(QStringLiteral(
        "SELECT p.product_id, p.gtin, p.sku, p.title, p.description, p.category_id, c.title AS category, p.brand_id, b.title AS brand, p.manufacturer_id, m.title AS manufacturer, p.manufacturer_partno, p.colour1, p.colour2, p.price, p.image, p.template_id, p.json, p.created, uc.name AS createdby, p.modified, um.name AS modifiedby, p.status "
        "FROM products AS p LEFT JOIN categories AS c ON p.category_id = c.category_id LEFT JOIN brands AS b ON p.brand_id = b.brand_id LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id LEFT JOIN users AS uc ON p.createdby = uc.user_id LEFT JOIN users AS um ON p.modifiedby = um.user_id "
        "WHERE p.product_id = :product_id LIMIT 1"));
    query.bindValue(QStringLiteral(":product_id"), product_id);
    const bool found = query.exec() && query.next();
    // An inactive query means that the statement failed, which is logged. A statement that ran but
    // found no row stays active and is a normal outcome.
    if (!found && !query.isActive())
        ProductSql::logFailure(query);
    if (found) {
        setProduct_id(query.value(0).toInt());
        setGtin(query.value(1).toLongLong());
        setSku(query.value(2).toString());
        setTitle(query.value(3).toString());
        setDescription(query.value(4).toString());
        setCategory_id(query.value(5).toInt());
        setCategory(query.value(6).toString());
        setBrand_id(query.value(7).toInt());
        setBrand(query.value(8).toString());
        setManufacturer_id(query.value(9).toInt());
        setManufacturer(query.value(10).toString());
        setManufacturer_partno(query.value(11).toString());
        setColour1(query.value(12).toString());
        setColour2(query.value(13).toString());
        setPrice(query.value(14).toDouble());
        // The property holds the image in the form getImage() gives for display, not the text of
        // the row. save() converts it back with storableImage().
        setImage(RavelHelper::getImage(query.value(15).toString()).toString());
        setTemplate_id(query.value(16).toInt());
        setJson(query.value(17).toString());
        setCreated(ProductSql::utcTime(query.value(18)));
        setCreatedby(query.value(19).toString());
        setModified(ProductSql::utcTime(query.value(20)));
        setModifiedby(query.value(21).toString());
        setStatus(query.value(22).toInt());
    } else {
        setProduct_id(0);
        setGtin(0);
        setSku(QString());
        setTitle(QString());
        setDescription(QString());
        setCategory_id(0);
        setCategory(QString());
        setBrand_id(0);
        setBrand(QString());
        setManufacturer_id(0);
        setManufacturer(QString());
        setManufacturer_partno(QString());
        setColour1(QString());
        setColour2(QString());
        setPrice(0);
        setImage(QString());
        setTemplate_id(0);
        setJson(QString());
        setCreated(QDateTime());
        setCreatedby(QString());
        setModified(QDateTime());
        setModifiedby(QString());
        setStatus(-1);
    }
    m_loading = false;
    // Uses m_product_id and not the argument, so for an id without a row both child models are
    // loaded for 0.
    m_customfields->load(m_product_id);
    m_prices->load(m_product_id);
    qDebug() << "Product Loaded";
    // Has to come last, because the setters above have marked the record as unsaved while they
    // filled it.
    setUnsavedchanges(false);
}

namespace {

// Ids bound in one statement: well below SQLite's smallest bound on
// parameters (999).
constexpr int kIdsPerStatement = 400;

// Builds the placeholders for an IN list: 3 gives "?,?,?". Callers skip the query when their list
// is empty, so an empty list is never put between the brackets.
QString parameterList(int count)
{
    QString list;
    list.reserve(count * 2);
    for (int i = 0; i < count; ++i)
        list += i ? QLatin1String(",?") : QLatin1String("?");
    return list;
}

} // namespace

// Adds one entry per product found to values, keyed by product id; entries already there under
// other ids stay. A product id without a row gets no entry, so callers must look it up before use.
// Products are read whatever their status. On false a statement failed, and values may already
// hold part of the products.
bool ProductModel::readLabelValues(const QVector<int> &productIds, const QVector<int> &customfieldIds,
                                   const QVector<int> &pricegroupIds, QHash<int, LabelValues> *values)
{
    // The price text of the product record: in the client's currency.
    QLocale locale = QLocale::c();
    {
        QSqlQuery client;
        if (client.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && client.next()) {
            const QString name = RavelHelper::currencyLocale(client.value(0)).toString();
            if (!name.isEmpty())
                locale = QLocale(name);
        }
    }
    // The live price groups asked for, with their currencies and the
    // locales that format them (RavelHelper::formatCurrency, made once).
    QHash<int, QString> currencies;
    QHash<int, QLocale> formats;
    QHash<int, QString> noPrice;
    QVector<int> groups;
    // Ids of 0 or less and repeats are dropped, so each group is bound once.
    for (int id : pricegroupIds) {
        if (id > 0 && !groups.contains(id))
            groups << id;
    }
    if (!groups.isEmpty()) {
        QSqlQuery query;
        query.prepare(QStringLiteral("SELECT productpricegroup_id, currency_code FROM productpricegroups WHERE status=0 AND productpricegroup_id IN (%1)")
                          .arg(parameterList(groups.size())));
        for (int id : qAsConst(groups))
            query.addBindValue(id);
        if (!query.exec()) {
            ProductSql::logFailure(query);
            return false;
        }
        while (query.next()) {
            const int id = query.value(0).toInt();
            const QString currency = query.value(1).toString();
            currencies.insert(id, currency);
            formats.insert(id, QLocale(RavelHelper::currencyLocale(currency).toString()));
            // The zero amount in the group's own currency is prepared once per group. It is the
            // starting text for each product and stays where the product has no price in that
            // group.
            noPrice.insert(id, RavelHelper::formatCurrency(0, currency).toString());
        }
        // From here on only groups that exist with status 0 count. Asking for 3, 5 and 9 when 5 is
        // retired leaves 3 and 9: group 5 gets no text at all, not even a zero price.
        groups = currencies.keys().toVector();
    }
    QVector<int> fields;
    for (int id : customfieldIds) {
        if (!fields.contains(id))
            fields << id;
    }

    // Works through the products in blocks: 900 ids make three rounds of 400, 400 and 100. mid()
    // cuts the last block short by itself.
    for (int from = 0; from < productIds.size(); from += kIdsPerStatement) {
        const QVector<int> ids = productIds.mid(from, kIdsPerStatement);
        // `sql` over these products (%1) and the ids `second` (%2).
        const auto runForProducts = [&ids](QSqlQuery &q, const char *sql, const QVector<int> &second) {
            // The values are bound by position, so the SQL must name the products (%1) before the
            // second list (%2). The second list is not split into blocks: its ids come on top of
            // the up to 400 products, which leaves room for 599 of them under a limit of 999.
            q.prepare(QString::fromLatin1(sql).arg(parameterList(ids.size()), parameterList(second.size())));
            for (int id : ids)
                q.addBindValue(id);
            for (int id : second)
                q.addBindValue(id);
            if (q.exec())
                return true;
            ProductSql::logFailure(q);
            return false;
        };
        QSqlQuery product;
        product.prepare(QStringLiteral(
            "SELECT p.product_id, p.gtin, p.sku, p.title, p.description, c.title, b.title, m.title, p.colour1, p.price "
            "FROM products AS p LEFT JOIN categories AS c ON p.category_id = c.category_id LEFT JOIN brands AS b ON p.brand_id = b.brand_id "
            "LEFT JOIN manufacturers AS m ON p.manufacturer_id = m.manufacturer_id WHERE p.product_id IN (%1)")
                            .arg(parameterList(ids.size())));
        for (int id : ids)
            product.addBindValue(id);
        if (!product.exec()) {
            ProductSql::logFailure(product);
            return false;
        }
        while (product.next()) {
            LabelValues v;
            v.product_id = product.value(0).toInt();
            v.gtin = product.value(1).toLongLong();
            v.sku = product.value(2).toString();
            v.title = product.value(3).toString();
            v.description = product.value(4).toString();
            v.category = product.value(5).toString();
            v.brand = product.value(6).toString();
            v.manufacturer = product.value(7).toString();
            v.colour1 = product.value(8).toString();
            v.price = product.value(9).toDouble();
            v.formattedprice = RavelHelper::currencyText(v.price, locale);
            // Gives the product a zero text for each live group; the price query further down
            // overwrites those that have an amount.
            v.pricegroups = noPrice;
            values->insert(v.product_id, v);
        }

        if (!fields.isEmpty()) {
            // A field with several live values shows the one linked last.
            QSqlQuery field;
            // Rows arrive in the order in which they were linked, and insert() replaces an earlier
            // value of the same field, so the last row wins. Changing the ORDER BY would change
            // which value a label shows.
            if (!runForProducts(field,
                                "SELECT pfp.product_id, pfv.productfield_id, pfv.value FROM productfieldproducts AS pfp "
                                "JOIN productfieldvalues AS pfv ON pfv.productfieldvalue_id = pfp.productfieldvalue_id "
                                "JOIN productfields AS pf ON pf.productfield_id = pfv.productfield_id "
                                "WHERE pfp.status = 0 AND pfp.product_id IN (%1) AND pfv.productfield_id IN (%2) "
                                "ORDER BY pfp.productfieldproduct_id",
                                fields))
                return false;
            while (field.next()) {
                auto v = values->find(field.value(0).toInt());
                // The find() guards against a link whose product row was not read above. A NULL
                // value is stored as an empty text that is not null, so a linked field without a
                // value can be told from a field that is not linked.
                if (v != values->end())
                    v->customfields.insert(field.value(1).toInt(), field.isNull(2) ? QStringLiteral("") : field.value(2).toString());
            }
        }

        if (!groups.isEmpty()) {
            // A group with several live prices shows the newest.
            QSqlQuery price;
            // Sorted from oldest to newest with the id as tie-break, so that the last insert() for
            // a group leaves the newest price.
            if (!runForProducts(price,
                                "SELECT product_id, productpricegroup_id, amount FROM productprices WHERE status=0 "
                                "AND product_id IN (%1) AND productpricegroup_id IN (%2) ORDER BY modified, productprice_id",
                                groups))
                return false;
            while (price.next()) {
                auto v = values->find(price.value(0).toInt());
                const int group = price.value(1).toInt();
                if (v != values->end())
                    v->pricegroups.insert(group, RavelHelper::currencyText(RavelHelper::amountValue(price.value(2), currencies.value(group)), formats.value(group)));
            }
        }
    }
    return true;
}

// Looks for a live product by GTIN, then by SKU, then by title, and returns the first id found or
// 0. The order decides between products: a code that is the GTIN of one and the SKU of another
// gives the first. A lookup that fails counts as no match and the next one is tried.
int ProductModel::barcode(const QString &code)
{
    struct Lookup { const char *sql; const char *param; const char *message; };
    static const Lookup lookups[] = {
        {"SELECT product_id FROM products WHERE status=0 AND gtin=:gtin LIMIT 1", ":gtin", "ProductModel::barcode matched on gtin"},
        {"SELECT product_id FROM products WHERE status=0 AND sku=:sku LIMIT 1", ":sku", "ProductModel::barcode matched on sku"},
        {"SELECT product_id FROM products WHERE status=0 AND title=:title LIMIT 1", ":title", "ProductModel::barcode matched on title"},
    };
    for (const Lookup &l : lookups) {
        QSqlQuery query;
        query.prepare(QString::fromLatin1(l.sql));
        query.bindValue(QString::fromLatin1(l.param), ProductSql::text(code));
        if (query.exec() && query.next()) {
            qDebug() << l.message;
            const int id = query.value(0).toInt();
            if (id != 0)
                return id;
        }
    }
    return 0;
}

// Scanners and records may differ in a leading zero or a check digit, so other spellings of the
// code are tried after the code itself. Each attempt runs only while nothing has been found, and
// goes through all three columns of barcode(). If none matches, load(0) empties the record.
void ProductModel::loadFromBarcode(const QString &code)
{
    qDebug() << "ProductModel::loadFromBarcode: " << code;
    if (code.isEmpty()) {
        load(0);
        return;
    }
    int id = barcode(code);
    const int length = code.size();
    // A 13-character code is tried without its last character: 4006381333931 is looked up as
    // 400638133393.
    if (id == 0 && length == 13)
        id = barcode(code.left(12));
    // The three attempts for 12 characters run from the longest reading to the shortest.
    // 036000291452 is tried with a zero in front, 0036000291452, then as a number still lacking
    // its check digit, and last without its final digit, 03600029145.
    if (id == 0 && length == 12)
        id = barcode(QStringLiteral("0") + code);
    if (id == 0 && length == 12)
        id = barcode(RavelHelper::addCheckDigit(code));
    if (id == 0 && length == 12)
        id = barcode(code.left(11));
    // An 11-character code is taken as lacking its check digit, and is tried first with the digit
    // and then also with a leading zero.
    if (id == 0 && length == 11)
        id = barcode(RavelHelper::addCheckDigit(code));
    if (id == 0 && length == 11)
        id = barcode(QStringLiteral("0") + RavelHelper::addCheckDigit(code));
    load(id);
}

// Loads the product whose item carries this tag. The EPC is put in upper case, the form epcFor()
// produces. Only tags with status 0 count; with no match the id stays 0 and the record is emptied.
void ProductModel::loadFromEpc(const QString &epc)
{
    qDebug() << "ProductModel::loadFromEpc(): " << epc;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT pi.product_id FROM productinstances AS pi LEFT JOIN transponders AS t ON pi.transponder_id=t.transponder_id WHERE t.epc=:epc AND t.status=0 LIMIT 1"));
    query.bindValue(QStringLiteral(":epc"), ProductSql::text(epc.toUpper()));
    int id = 0;
    if (query.exec() && query.next())
        id = query.value(0).toInt();
    qDebug() << "ProductModel::loadFromEpc loading product_id: " << id;
    load(id);
}

// ---- saving ----

QString ProductModel::storedImageOfRow() const
{
    if (m_product_id == 0)
        return QString();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT image FROM products WHERE product_id=:product_id"));
    query.bindValue(QStringLiteral(":product_id"), m_product_id);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

// A count of other live products with the value: the message when there
// are any (or when the count could not be read), else empty.
QString ProductModel::clash(const char *sql, const char *param, const QVariant &value, const char *dbError,
                            const char *unknown, const char *taken) const
{
    QSqlQuery query;
    query.prepare(QString::fromLatin1(sql));
    query.bindValue(QString::fromLatin1(param), value);
    query.bindValue(QStringLiteral(":product_id"), m_product_id);
    if (!query.exec()) {
        ProductSql::logFailure(query);
        return QString::fromLatin1(dbError);
    }
    if (!query.next())
        return QString::fromLatin1(unknown);
    return query.value(0).toInt() > 0 ? QString::fromLatin1(taken) : QString();
}

// Returns the message for the person, or an empty string when the SKU is free. recheck() relies on
// this convention, which gtinProblem() shares.
QString ProductModel::skuProblem() const
{
    if (m_sku.isEmpty())
        return QStringLiteral("Please specify a SKU value");
    qDebug() << "SKU has content check for clashes";
    return clash("SELECT COUNT(*) AS countval FROM products WHERE sku=:sku AND product_id!=:product_id AND status=0", ":sku",
                 m_sku, "A database error occured while checking SKU value for clashes",
                 "An unknown error occured while checking SKU value for clashes",
                 "A product with this SKU value already exists");
}

// A GTIN of 0 stands for blank. Many products may have none, so 0 is not checked for clashes.
QString ProductModel::gtinProblem() const
{
    if (m_gtin == 0)
        return QString();
    return clash("SELECT COUNT(*) AS countval FROM products WHERE gtin=:gtin AND product_id!=:product_id AND status=0",
                 ":gtin", m_gtin, "A database error occured while checking GTIN value for clashes",
                 "An unknown error occured while checking GTIN value for clashes",
                 "A product with this GTIN value already exists, it must be either unique or blank");
}

// A value edited after a save named a problem with it: the message
// follows the value (it goes once the value is free).
void ProductModel::recheck(const QString &key, QString (ProductModel::*problem)() const)
{
    if (m_loading || !m_validationerrors.contains(key))
        return;
    // The change is made on a copy, because setValidationerrors() compares it with the member and
    // would send no signal if the member had been edited in place.
    QVariantMap errors = m_validationerrors;
    const QString now = (this->*problem)();
    if (now.isEmpty())
        errors.remove(key);
    else
        errors.insert(key, now);
    setValidationerrors(errors);
}

// Runs in a fixed order: permission, validation, picture upload, transaction, then the members.
// Each failure ends in saveFailed with a message. The id, timestamps and unsaved flag are changed
// only after the commit.
void ProductModel::save()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("products"), m_product_id); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    // One time and one user are taken for the whole save, so the product row and its template
    // field values carry the same stamp.
    const QString now = ProductSql::now();
    const int user = SessionState::userId();

    qDebug() << "Checking SKU";
    QVariantMap errors;
    if (const QString problem = skuProblem(); !problem.isEmpty())
        errors.insert(QStringLiteral("sku"), problem);
    if (const QString problem = gtinProblem(); !problem.isEmpty())
        errors.insert(QStringLiteral("gtin"), problem);
    // An id of 0 with a name is valid: it is a typed name, for which an id is fetched or created
    // further down. Only when both are missing is there nothing to store.
    if (m_category_id == 0 && m_category.isEmpty())
        errors.insert(QStringLiteral("category"), QStringLiteral("The category field must not be empty"));
    if (m_brand_id == 0 && m_brand.isEmpty())
        errors.insert(QStringLiteral("brand"), QStringLiteral("The brand field must not be empty"));
    if (m_manufacturer_id == 0 && m_manufacturer.isEmpty())
        errors.insert(QStringLiteral("manufacturer"), QStringLiteral("The manufacturer field must not be empty"));
    // Set even when the map is empty, so that messages of an earlier attempt disappear. The
    // problems are collected first and reported together.
    setValidationerrors(errors);
    if (!errors.isEmpty()) {
        QString message = QStringLiteral("The following errors need to be fixed before saving: <br />");
        // The map is sorted by key, so the messages come in the order brand, category, gtin,
        // manufacturer, sku, and not in the order of the checks.
        for (auto it = errors.begin(); it != errors.end(); ++it)
            message += it.value().toString() + QStringLiteral("<br />");
        emit saveFailed(message);
        return;
    }

    // The image as it is to be stored. The upload waits for the server in a
    // local event loop, so it runs before any write.
    const QString remembered = m_image;
    qDebug() << "m_image was: " << LogSafe::redactedText(remembered);
    // Work goes on in a local copy. If the save fails, m_image still names the picture that was
    // chosen and the next attempt can upload it again.
    QString image = m_image;
    if (image.startsWith(QLatin1String("file:/")) && MediaPath::contains(QUrl(image).toLocalFile())) {
        // A copy of the media folder is shown: the row keeps its reference.
        image = RavelHelper::storableImage(image);
    } else if (image.startsWith(QLatin1String("file:/"))) {
        qDebug() << "local image found: " << image;
        // The result tells three cases apart: empty when the file was not found, still a file:
        // address when the upload did not succeed, and otherwise the reference to store.
        image = m_uploader->uploadFile(image);
        qDebug() << "wants to change m_image to: " << image;
        if (image.isEmpty()) {
            // The chosen file is gone: keep what the row holds.
            qWarning() << "ProductModel::save: chosen image not found, keeping the stored image";
            // For a new product this gives an empty image, because there is no row to read.
            image = storedImageOfRow();
        } else if (image.startsWith(QLatin1String("file:"))) {
            // A row never names a file of this device: nothing is written
            // until the picture is stored, and the person is told why.
            const QString reason = m_uploader->failure();
            qWarning() << "ProductModel::save: the picture was not uploaded:" << reason;
            emit saveFailed(tr("The picture could not be uploaded (%1). The product was not saved; save again to retry, "
                               "or choose another picture.")
                                .arg(reason.isEmpty() ? tr("no answer from the server") : reason));
            return;
        }
    }
    // Runs for all images that get this far, including those not touched above, since the property
    // holds the display form and the row must not.
    image = RavelHelper::storableImage(image);

    QSqlDatabase db = QSqlDatabase::database();
    // The product, its links and its prices are written together or not at all.
    if (QString error; !Database::beginWrite(db, &error)) {
        const QString message = QStringLiteral("The product could not be saved: ") + error;
        qWarning() << "ProductModel::save: no transaction:" << error;
        emit saveFailed(Database::failureText(message));
        return;
    }
    // Ends the transaction before the signal goes out, so a handler of saveFailed does not run
    // inside it. Callers put lastError() into the message before this runs, so the rollback cannot
    // replace the error text.
    auto fail = [&](const QString &message) {
        db.rollback();
        qWarning() << "ProductModel::save:" << message;
        emit saveFailed(Database::failureText(message));
    };

    // An id already known is used as it is, otherwise the name is resolved. This comes after
    // beginWrite() so that a row created for a new name on this connection is rolled back together
    // with a product that could not be saved. The results stay in locals until the commit.
    const int categoryId = m_category_id != 0 ? m_category_id : CategoryModel::getOrCreateId(m_category);
    const int brandId = m_brand_id != 0 ? m_brand_id : BrandModel::getOrCreateId(m_brand);
    const int manufacturerId = m_manufacturer_id != 0 ? m_manufacturer_id : ManufacturerModel::getOrCreateId(m_manufacturer);
    if (categoryId == 0 || brandId == 0 || manufacturerId == 0) {
        fail(QStringLiteral("The category, brand or manufacturer could not be saved"));
        return;
    }

    QSqlQuery query;
    const bool isNew = m_product_id == 0;
    // The update leaves created, createdby and status alone. The insert sets them, with status 0
    // for a live product. The names shared by both statements are bound once after the branch.
    if (!isNew) {
        query.prepare(QStringLiteral("UPDATE products SET gtin=:gtin, sku=:sku, title=:title, description=:description, category_id=:category_id, brand_id=:brand_id, manufacturer_id=:manufacturer_id, manufacturer_partno=:manufacturer_partno, colour1=:colour1, colour2=:colour2, price=:price, image=:image, template_id=:template_id, json=:json, modified=:modified, modifiedby=:modifiedby WHERE product_id=:product_id"));
        query.bindValue(QStringLiteral(":product_id"), m_product_id);
    } else {
        query.prepare(QStringLiteral("INSERT INTO products (gtin, sku, title, description, category_id, brand_id, manufacturer_id, manufacturer_partno, colour1, colour2, price, image, template_id, json, created, createdby, modified, modifiedby, status) VALUES (:gtin, :sku, :title, :description, :category_id, :brand_id, :manufacturer_id, :manufacturer_partno, :colour1, :colour2, :price, :image, :template_id, :json, :created, :createdby, :modified, :modifiedby,0)"));
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    }
    query.bindValue(QStringLiteral(":gtin"), m_gtin);
    query.bindValue(QStringLiteral(":sku"), ProductSql::text(m_sku));
    query.bindValue(QStringLiteral(":title"), ProductSql::text(m_title));
    query.bindValue(QStringLiteral(":description"), ProductSql::text(m_description));
    query.bindValue(QStringLiteral(":category_id"), categoryId);
    query.bindValue(QStringLiteral(":brand_id"), brandId);
    query.bindValue(QStringLiteral(":manufacturer_id"), manufacturerId);
    query.bindValue(QStringLiteral(":manufacturer_partno"), ProductSql::text(m_manufacturer_partno));
    query.bindValue(QStringLiteral(":colour1"), ProductSql::text(m_colour1));
    query.bindValue(QStringLiteral(":colour2"), ProductSql::text(m_colour2));
    query.bindValue(QStringLiteral(":price"), m_price);
    // Binds the converted copy and not m_image, which is still in display form.
    query.bindValue(QStringLiteral(":image"), ProductSql::text(image));
    query.bindValue(QStringLiteral(":template_id"), m_template_id);
    query.bindValue(QStringLiteral(":json"), ProductSql::text(m_json));
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    if (!ProductSql::exec(query)) {
        fail(QStringLiteral("The product could not be saved: ") + query.lastError().text());
        return;
    }
    // A record whose row has gone (a synchronisation replaced it under the
    // server's id) would write its fields and prices against a stale id.
    if (!isNew && query.numRowsAffected() < 1) {
        fail(QStringLiteral("The product could not be saved: it is no longer stored under this id. "
                            "Open it again and repeat the changes."));
        return;
    }
    // The id of a new row is kept in a local until the commit, so that m_product_id never names a
    // row that was rolled back.
    const int productId = isNew ? query.lastInsertId().toInt() : m_product_id;
    if (productId == 0) {
        fail(QStringLiteral("The product could not be saved: no id was given to the new row"));
        return;
    }
    qDebug() << "m_image now: " << LogSafe::redactedText(image) << " (restoring to "
             << LogSafe::redactedText(remembered) << ")";
    qDebug() << "Save Product Attempted";

    // Remembered from the child model, because it can differ from m_product_id: in a duplicate the
    // record has id 0 while the custom field model was loaded for the source product.
    const int previousChildId = m_customfields->product_id();
    // The child models write their rows under the id they carry, so they need the final one before
    // save(). A new product only has it after the insert above.
    m_customfields->setProduct_id(productId);
    const bool fieldsSaved = m_customfields->save();
    m_prices->setProduct_id(productId);
    const bool pricesSaved = m_prices->save();
    if (!fieldsSaved || !pricesSaved) {
        // The rollback removes the new product row, so the child models must not keep its id. For
        // an existing product the id stays valid and nothing has to be undone.
        if (isNew) {
            m_customfields->setProduct_id(previousChildId);
            m_prices->setProduct_id(0);
        }
        fail(!fieldsSaved ? QStringLiteral("The product's custom field values could not be saved")
                          : QStringLiteral("The product's prices could not be saved"));
        return;
    }
    // Part of the same transaction. It gets the id as an argument because m_product_id is still 0
    // for a new product.
    if (!storeTemplateFieldValues(productId, now, user)) {
        fail(QStringLiteral("The product's template field values could not be saved"));
        return;
    }
    if (!db.commit()) {
        fail(QStringLiteral("The product could not be saved: ") + db.lastError().text());
        return;
    }

    // The rows now name the links and values just written, so a second save
    // updates them instead of adding links again.
    m_customfields->load(productId);

    // Assigned directly, because the setters would mark the record as unsaved again and
    // setProduct_id() would reload it under m_autoload.
    m_category_id = categoryId;
    m_brand_id = brandId;
    m_manufacturer_id = manufacturerId;
    m_modified = ProductSql::utcTime(now);
    // The signal is sent by hand here, since the setter was bypassed. Views learn the id of the
    // new product from it.
    if (isNew) {
        m_created = m_modified;
        m_product_id = productId;
        emit product_idChanged(productId);
    }
    // The property keeps the picture it had when the save began. The stored reference reaches it
    // through getImage() at the next load().
    m_image = remembered;
    // Cleared before the signal, so a handler of saveSuccessful already sees a saved record.
    setUnsavedchanges(false);
    emit saveSuccessful();
}

// Deletes by setting status 1; the row stays. The lookups and clash checks here ask for status 0,
// so the product's SKU and GTIN become free for others. A record that was never stored has no row
// to mark and goes straight to saveSuccessful.
void ProductModel::trash()
{
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("products"), m_product_id); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    setUnsavedchanges(false);
    if (m_product_id != 0) {
        QSqlQuery query;
        query.prepare(QStringLiteral("UPDATE products SET status=1, modified=:modified, modifiedby=:modifiedby WHERE product_id=:product_id"));
        query.bindValue(QStringLiteral(":modified"), ProductSql::now());
        query.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
        query.bindValue(QStringLiteral(":product_id"), m_product_id);
        const bool ok = ProductSql::exec(query);
        qDebug() << "Delete Product Attempted";
        if (!ok) {
            emit saveFailed(QStringLiteral("The product could not be deleted: ") + query.lastError().text());
            return;
        }
        // The statement can succeed without touching a row when the id is no longer stored, so the
        // number of rows is checked as well.
        if (query.numRowsAffected() < 1) {
            emit saveFailed(QStringLiteral("The product could not be deleted: it is no longer stored under this id"));
            return;
        }
    }
    emit saveSuccessful();
}

// Checks the current m_sku against other live products. If the count cannot be read it stays 0 and
// the answer is true, which also lets the loop in setDuplicateproduct() end when the database does
// not answer.
bool ProductModel::skuAvailable()
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT COUNT(product_id) AS counter FROM products WHERE product_id!=:product_id AND sku=:sku AND status=0 LIMIT 1"));
    query.bindValue(QStringLiteral(":product_id"), m_product_id);
    query.bindValue(QStringLiteral(":sku"), ProductSql::text(m_sku));
    int count = 0;
    if (query.exec() && query.next())
        count = query.value(0).toInt();
    return count == 0;
}

// Makes this record an unsaved copy of product id: it loads the source, drops the id and GTIN and
// finds a free SKU. Nothing is written until save(). Passing the same id again does nothing.
void ProductModel::setDuplicateproduct(int id)
{
    if (m_duplicateproduct == id)
        return;
    m_duplicateproduct = id;
    emit duplicateproductChanged(id);
    load(id);
    // Set without the setter, which under m_autoload would load product 0 and empty the copy. With
    // id 0 the next save() inserts a new row, and the source counts as another product in the SKU
    // check.
    m_product_id = 0;
    // The copy starts without a GTIN, because gtinProblem() would refuse one that the live source
    // still uses.
    if (m_gtin != 0) {
        m_gtin = 0;
        emit gtinChanged(0);
        markUnsaved();
    }
    // Finds a number in brackets at the end of the SKU and counts on from it. "ABC (3)" gives the
    // base "ABC" and tries "ABC (4)", then "ABC (5)" until one is free. "ABC" has no number and
    // starts at "ABC (2)".
    static const QRegularExpression pattern(QStringLiteral("[(](\\d+)[)]$"));
    const QRegularExpressionMatch match = pattern.match(m_sku);
    QString base = m_sku;
    qlonglong next = 2;
    if (match.hasMatch()) {
        qDebug() << "Regex matches: " << match.capturedTexts();
        base = m_sku.left(match.capturedStart(0)).trimmed();
        next = match.captured(1).toLongLong() + 1;
    } else {
        qDebug() << "Regex matches: " << QStringList();
    }
    do {
        // Each candidate is put into m_sku itself because skuAvailable() reads it there. The
        // signal waits until the final value, so views do not see the ones that were taken.
        m_sku = base + QStringLiteral(" (%1)").arg(next++);
    } while (!skuAvailable());
    emit skuChanged(m_sku);
}

// Returns the QML for the product's label. The product's own template is used if it has one,
// otherwise the one marked as default. The choice is left in m_activetemplate_id.
QString ProductModel::getTemplate()
{
    if (m_template_id != 0) {
        m_activetemplate_id = m_template_id;
    } else {
        // Sorting by defaulttemplate puts a marked template first but still gives some template
        // when none is marked. With no templates at all, m_activetemplate_id keeps its former
        // value.
        QSqlQuery query;
        if (query.exec(QStringLiteral("SELECT template_id FROM templates ORDER BY defaulttemplate DESC LIMIT 1")) && query.next())
            m_activetemplate_id = query.value(0).toInt();
    }
    qDebug() << "ProductModel::getTemplate called m_activetemplate_id: " << m_activetemplate_id << " AND json: " << m_json
             << " AND m_product_id: " << m_product_id;
    // A document stored with the product takes precedence over the template's, so later changes to
    // the template do not show on such a product.
    if (!m_json.isEmpty())
        return buildTemplateQml(m_json, m_product_id).toString();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT qml, json FROM templates WHERE template_id=:template_id LIMIT 1"));
    query.bindValue(QStringLiteral(":template_id"), m_activetemplate_id);
    if (!query.exec() || !query.next())
        return QString();
    // Stored QML text comes from the server: only a document is turned into
    // text here; a row kept only as QML gets the error screen.
    const QString json = query.value(1).toString();
    if (json.isEmpty())
        return RavelHelper::errorTemplate(QStringLiteral("Template has no document")).toString();
    return buildTemplateQml(json, m_product_id).toString();
}

// ---- GTINs, EPCs and re-finding after synchronisation ----

void ProductModel::generateGtin()
{
    if (m_gtin != 0)
        return;
    if (const QString refused = Permissions::writeRefusal(QStringLiteral("products"), m_product_id); !refused.isEmpty()) {
        emit saveFailed(refused);
        return;
    }
    bool ok = false;
    // A title that is a number is used as the GTIN. Otherwise it is 9 followed by the product id
    // padded to 11 digits: product 42 gets 900000000042.
    qlonglong gtin = m_title.toLongLong(&ok);
    if (!ok || gtin == 0)
        gtin = QStringLiteral("9%1").arg(m_product_id, 11, 10, QLatin1Char('0')).toLongLong();
    QSqlQuery query;
    query.prepare(QStringLiteral("UPDATE products SET gtin=:gtin, modified=:modified, modifiedby=:modifiedby WHERE product_id=:product_id"));
    query.bindValue(QStringLiteral(":gtin"), gtin);
    query.bindValue(QStringLiteral(":modified"), ProductSql::now());
    query.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
    query.bindValue(QStringLiteral(":product_id"), m_product_id);
    if (!ProductSql::exec(query)) {
        emit saveFailed(Database::failureText(QStringLiteral("The GTIN could not be saved: ") + query.lastError().text()));
        return;
    }
    if (query.numRowsAffected() < 1) {
        emit saveFailed(QStringLiteral("The GTIN could not be saved: the product is not stored"));
        return;
    }
    // The member follows only after the row was written. It is set directly, since the value is
    // already stored and must not mark the record as unsaved.
    m_gtin = gtin;
    emit gtinChanged(gtin);
}

// Builds an EPC from a fixed start, the user, the device and a time in seconds. User 10 on device
// 3 at second 0x65000000 gives 3E70A4B2 000A 0003 65000000, without the spaces. That is 24 hex
// digits while user and device fit in four digits each; the width is a minimum, so larger ids make
// the text longer.
QString ProductModel::epcFor(quint32 seconds) const
{
    const auto hex = [](quint64 value, int width) {
        return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
    };
    return QStringLiteral("3E70A4B2") + hex(quint32(SessionState::userId()), 4)
        + hex(quint32(SessionState::deviceId()), 4) + hex(seconds, 8);
}

QString ProductModel::generateNewEpc()
{
    return generateNewEpcs(1).value(0);
}

// Returns up to count EPCs not yet in the database, in rising order, starting at the current
// second. They are not reserved: a second call before saveNewEpcs() can return the same ones. A
// count of 0 or less gives an empty list.
QStringList ProductModel::generateNewEpcs(int count)
{
    QStringList epcs;
    if (count <= 0)
        return epcs;
    const quint32 now = quint32(QDateTime::currentSecsSinceEpoch());
    quint32 seconds = now;
    // Seconds up to the last EPC this record stored are known to be taken
    // (label runs store their EPCs before asking for more).
    if (m_epcHintPrefix == epcFor(0).chopped(8) && m_epcHint >= now && m_epcHint < 0xFFFFFFFFu)
        seconds = m_epcHint + 1;
    const QString candidate = epcFor(seconds);
    // The EPCs of this user and device differ only in their fixed-width time
    // field, so in text order they follow the seconds: one range read finds
    // the first seconds from now that no transponder (of any status) carries.
    QSqlQuery query;
    // The rows are read once from front to back, so the driver need not keep those already passed.
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT epc FROM transponders WHERE epc>=:first AND epc<=:last AND length(epc)=:length ORDER BY epc"));
    query.bindValue(QStringLiteral(":first"), candidate);
    query.bindValue(QStringLiteral(":last"), epcFor(0xFFFFFFFFu));
    query.bindValue(QStringLiteral(":length"), candidate.size());
    if (!query.exec()) {
        ProductSql::logFailure(query);
        // The stored EPCs could not be read, so consecutive seconds are returned without comparing
        // them.
        for (quint32 s = seconds; epcs.size() < count; ++s)
            epcs << epcFor(s);
        return epcs;
    }
    qDebug() << query.lastQuery();
    QString expected = candidate;
    bool exhausted = false;
    // Hands out the expected EPC and moves to the next second. At 0xFFFFFFFF it stops instead,
    // because adding one would wrap to 0 and leave the range that was read.
    const auto take = [&] {
        epcs << expected;
        if (seconds == 0xFFFFFFFFu)
            exhausted = true;
        else
            expected = epcFor(++seconds);
    };
    // Walks the stored EPCs and hands out the gaps between them. With a start at second 100, the
    // stored seconds 101 and 103 and a count of 3, row 101 releases 100, row 103 releases 102, and
    // the loop after this one adds 104.
    while (epcs.size() < count && !exhausted && query.next()) {
        const QString used = query.value(0).toString();
        // A text comparison is enough here, because equal length and upper-case hex digits sort in
        // the order of their numbers.
        while (epcs.size() < count && !exhausted && used > expected)
            take();
        if (used == expected) {
            if (seconds == 0xFFFFFFFFu)
                exhausted = true;
            else
                expected = epcFor(++seconds);
        }
    }
    // No stored EPC lies beyond this point, so the rest is filled without gaps. If the time field
    // runs out, the list stays shorter than count.
    while (epcs.size() < count && !exhausted)
        take();
    return epcs;
}

bool ProductModel::saveNewEpc(const QString &epc)
{
    return saveNewEpcs({epc}, {m_product_id});
}

// Stores new tags together with the items they mark; epcs and productIds belong together by index.
// False means that nothing was stored. An empty pair of lists is a success and opens no
// transaction.
bool ProductModel::saveNewEpcs(const QStringList &epcs, const QVector<int> &productIds)
{
    if (!Permissions::writeRefusal(QStringLiteral("transponders")).isEmpty())
        return false;
    if (epcs.size() != productIds.size())
        return false;
    // A tag stores whole 16-bit words: the same EPCs a rewrite refuses.
    for (const QString &epc : epcs) {
        if (!TagEpc::isWholeWords(epc)) {
            qWarning() << "ProductModel::saveNewEpc: the EPC is not a whole number of words:" << epc;
            return false;
        }
    }
    if (epcs.isEmpty())
        return true;
    const QString now = ProductSql::now();
    const int user = SessionState::userId();
    const int location = SessionState::locationId();
    QSqlDatabase db = QSqlDatabase::database();
    // No tag without its item: all rows or none.
    if (QString error; !Database::beginWrite(db, &error)) {
        qWarning() << "ProductModel::saveNewEpc: no transaction:" << error;
        return false;
    }
    // Both statements are prepared once and only bound anew for each tag, which spares a long
    // label run the repeated parsing.
    QSqlQuery tag;
    tag.prepare(QStringLiteral("INSERT INTO transponders (epc, created, createdby, modified, modifiedby, status) VALUES (:epc, :created, :createdby, :modified, :modifiedby, 0)"));
    QSqlQuery item;
    item.prepare(QStringLiteral("INSERT INTO productinstances (transponder_id, location_id, product_id, created, createdby, modified, modifiedby, status) VALUES (:transponder_id, :location_id, :product_id, :created, :createdby, :modified, :modifiedby, 0)"));
    bool ok = true;
    for (int i = 0; ok && i < epcs.size(); ++i) {
        tag.bindValue(QStringLiteral(":epc"), ProductSql::text(epcs.at(i)));
        tag.bindValue(QStringLiteral(":created"), now);
        tag.bindValue(QStringLiteral(":createdby"), user);
        tag.bindValue(QStringLiteral(":modified"), now);
        tag.bindValue(QStringLiteral(":modifiedby"), user);
        if (!tag.exec()) {
            qDebug() << tag.lastQuery() << tag.lastError().text();
            ok = false;
            break;
        }
        // Links the item to the tag row just inserted, so the id has to be read before the next
        // insert into transponders.
        item.bindValue(QStringLiteral(":transponder_id"), tag.lastInsertId().toInt());
        item.bindValue(QStringLiteral(":location_id"), location);
        item.bindValue(QStringLiteral(":product_id"), productIds.at(i));
        item.bindValue(QStringLiteral(":created"), now);
        item.bindValue(QStringLiteral(":createdby"), user);
        item.bindValue(QStringLiteral(":modified"), now);
        item.bindValue(QStringLiteral(":modifiedby"), user);
        ok = item.exec();
        if (!ok)
            qDebug() << item.lastQuery() << item.lastError().text();
    }
    // No tag without its item: the EPCs stay free for the next try.
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    // Reached only after the commit, so the hint never points past EPCs that were rolled back. It
    // takes only EPCs of this user and device with a full 8-digit time field, and keeps the
    // highest second. A changed prefix starts it afresh.
    const QString prefix = epcFor(0).chopped(8);
    for (const QString &epc : epcs) {
        bool isHex = false;
        const quint32 seconds = epc.mid(prefix.size()).toUInt(&isHex, 16);
        if (epc.size() == prefix.size() + 8 && epc.startsWith(prefix) && isHex
            && (m_epcHintPrefix != prefix || seconds > m_epcHint)) {
            m_epcHintPrefix = prefix;
            m_epcHint = seconds;
        }
    }
    return true;
}

// Finds the id the product has now, for use after a synchronisation has given its row another one.
// The row is sought by creation time, user and SKU, so it needs a valid m_created. When nothing is
// found the present id is returned.
int ProductModel::getNewId()
{
    qDebug() << "getNewId old: " << m_product_id;
    int id = 0;
    if (m_created.isValid())
        id = RavelHelper::getNewId(m_created, SessionState::userId(), m_sku);
    const int result = id != 0 ? id : m_product_id;
    qDebug() << "getNewId new_id: " << id;
    qDebug() << "getNewId new: " << result;
    return result;
}

// Reads only what is stored. C++ picks this overload for a const object; on others the overload
// further down is used, which also sees edits not yet saved. The highest row id wins if several
// live rows exist.
QString ProductModel::getTemplateFieldValue(int templatefield_id) const
{
    if (m_product_id <= 0 || templatefield_id <= 0)
        return QString();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT value FROM templateproductfields WHERE product_id=:product_id "
                             "AND templatefield_id=:templatefield_id AND status=0 "
                             "ORDER BY templateproductfield_id DESC LIMIT 1"));
    q.bindValue(QStringLiteral(":product_id"), m_product_id);
    q.bindValue(QStringLiteral(":templatefield_id"), templatefield_id);
    if (!ProductSql::exec(q) || !q.next())
        return QString();
    return q.value(0).toString();
}

// ---- image uploads ----

void ProductModel::getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

QString ProductModel::uploadImage(const QString &imagepath, const QString &folder)
{
    return ProductMedia::upload(imagepath, folder, false,
                                [this](qint64 sent, qint64 total) { getUploadProgress(sent, total); });
}

QString ProductModel::uploadImage(const QString &imagepath)
{
    return uploadImage(imagepath, QStringLiteral("products/"));
}

void ProductModel::tryUpload(const QString &filename)
{
    const QString result = m_uploader->uploadFile(filename);
    qDebug() << "tryUpload: " << filename << " => " << result;
    emit saveSuccessful();
}

// ---- setters ----

#define STORE_AND_NOTIFY(member, value, signal) \
    if (member == value)                        \
        return;                                 \
    member = value;                             \
    emit signal(member)

void ProductModel::setProduct_id(int product_id)
{
    // The macro returns from the setter itself when the value is unchanged, so what follows it
    // runs only on a real change. Setting the same id again therefore does not reload the record.
    STORE_AND_NOTIFY(m_product_id, product_id, product_idChanged);
    if (m_loading)
        return;
    // With m_autoload a new id means another product to show; without it the id is an edit like
    // any other.
    if (m_autoload)
        load(product_id);
    else
        markUnsaved();
}

void ProductModel::setGtin(qlonglong gtin)
{
    STORE_AND_NOTIFY(m_gtin, gtin, gtinChanged);
    markUnsaved();
    // Comes after the new value is in place, because gtinProblem() checks the member.
    recheck(QStringLiteral("gtin"), &ProductModel::gtinProblem);
}
void ProductModel::setSku(const QString &sku)
{
    STORE_AND_NOTIFY(m_sku, sku, skuChanged);
    markUnsaved();
    recheck(QStringLiteral("sku"), &ProductModel::skuProblem);
}
void ProductModel::setTitle(const QString &title) { STORE_AND_NOTIFY(m_title, title, titleChanged); markUnsaved(); }
void ProductModel::setDescription(const QString &description) { STORE_AND_NOTIFY(m_description, description, descriptionChanged); markUnsaved(); }
void ProductModel::setCategory_id(int category_id) { STORE_AND_NOTIFY(m_category_id, category_id, category_idChanged); markUnsaved(); }
void ProductModel::setBrand_id(int brand_id) { STORE_AND_NOTIFY(m_brand_id, brand_id, brand_idChanged); markUnsaved(); }
void ProductModel::setManufacturer_id(int manufacturer_id) { STORE_AND_NOTIFY(m_manufacturer_id, manufacturer_id, manufacturer_idChanged); markUnsaved(); }

// A new name no longer belongs to the old id, so the id is cleared and save() resolves the name
// instead. Whoever sets both must set the name first and the id second; the other way round the id
// is lost. In load() the guard on m_loading keeps it.
void ProductModel::setCategory(const QString &category)
{
    STORE_AND_NOTIFY(m_category, category, categoryChanged);
    if (!m_loading && m_category_id != 0) {
        m_category_id = 0;
        emit category_idChanged(0);
    }
    markUnsaved();
}

void ProductModel::setBrand(const QString &brand)
{
    STORE_AND_NOTIFY(m_brand, brand, brandChanged);
    // As with the category: changing the text from one brand to another must not save the product
    // under the id of the first.
    if (!m_loading && m_brand_id != 0) {
        m_brand_id = 0;
        emit brand_idChanged(0);
    }
    markUnsaved();
}

void ProductModel::setManufacturer(const QString &manufacturer)
{
    STORE_AND_NOTIFY(m_manufacturer, manufacturer, manufacturerChanged);
    // Cleared outside of load() only, so that save() looks up the manufacturer by the new name.
    if (!m_loading && m_manufacturer_id != 0) {
        m_manufacturer_id = 0;
        emit manufacturer_idChanged(0);
    }
    markUnsaved();
}

void ProductModel::setManufacturer_partno(const QString &v) { STORE_AND_NOTIFY(m_manufacturer_partno, v, manufacturer_partnoChanged); markUnsaved(); }
void ProductModel::setColour1(const QString &v) { STORE_AND_NOTIFY(m_colour1, v, colour1Changed); markUnsaved(); }
void ProductModel::setColour2(const QString &v) { STORE_AND_NOTIFY(m_colour2, v, colour2Changed); markUnsaved(); }

// The text is set first because the macro below returns when the number is unchanged. This way the
// formatted price is filled in even if the price already had that value.
void ProductModel::setPrice(double price)
{
    qDebug() << "Setting formatted price from: " << price;
    setFormattedprice(RavelHelper::currencyText(price, m_locale));
    qDebug() << "Setting formatted price to: " << m_formattedprice;
    STORE_AND_NOTIFY(m_price, price, priceChanged);
}

void ProductModel::setFormattedprice(const QString &v) { STORE_AND_NOTIFY(m_formattedprice, v, formattedpriceChanged); }
void ProductModel::setImage(const QString &v) { STORE_AND_NOTIFY(m_image, v, imageChanged); markUnsaved(); }
void ProductModel::setTemplate_id(int v) { STORE_AND_NOTIFY(m_template_id, v, template_idChanged); markUnsaved(); }
void ProductModel::setActivetemplate_id(int v) { STORE_AND_NOTIFY(m_activetemplate_id, v, activetemplate_idChanged); }
void ProductModel::setJson(const QString &v) { STORE_AND_NOTIFY(m_json, v, jsonChanged); markUnsaved(); }

// Switching it on loads the current id at once, so it works whether the id or this flag is set
// first.
void ProductModel::setAutoload(bool autoload)
{
    STORE_AND_NOTIFY(m_autoload, autoload, autoloadChanged);
    if (autoload)
        load(m_product_id);
}

// setTimeSpec() changes only the label and not the clock time: 10:00 stays 10:00 and is then read
// as UTC. An invalid time, as load() sets for a blank record, passes through unchanged.
// setModified() does the same.
void ProductModel::setCreated(const QDateTime &created)
{
    QDateTime utc = created;
    if (utc.isValid())
        utc.setTimeSpec(Qt::UTC);
    STORE_AND_NOTIFY(m_created, utc, createdChanged);
}

void ProductModel::setModified(const QDateTime &modified)
{
    QDateTime utc = modified;
    if (utc.isValid())
        utc.setTimeSpec(Qt::UTC);
    STORE_AND_NOTIFY(m_modified, utc, modifiedChanged);
}

// Who made the record, who changed it and its status are not edits of the person, so these setters
// do not mark it as unsaved.
void ProductModel::setCreatedby(const QString &v) { STORE_AND_NOTIFY(m_createdby, v, createdbyChanged); }
void ProductModel::setModifiedby(const QString &v) { STORE_AND_NOTIFY(m_modifiedby, v, modifiedbyChanged); }
void ProductModel::setStatus(int v) { STORE_AND_NOTIFY(m_status, v, statusChanged); }
void ProductModel::setValidationerrors(const QVariantMap &v) { STORE_AND_NOTIFY(m_validationerrors, v, validationerrorsChanged); }
void ProductModel::setUnsavedchanges(bool v) { STORE_AND_NOTIFY(m_unsavedchanges, v, unsavedchangesChanged); }

#undef STORE_AND_NOTIFY

// ---- the product's values of its template's fields ----

QString ProductModel::getTemplateFieldValue(int templatefield_id)
{
    if (m_templateFieldValues.contains(templatefield_id))
        return m_templateFieldValues.value(templatefield_id);
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT value FROM templateproductfields WHERE templatefield_id=:templatefield_id "
                                 "AND product_id=:product_id AND status=0 ORDER BY templateproductfield_id DESC LIMIT 1"));
    query.bindValue(QStringLiteral(":templatefield_id"), templatefield_id);
    query.bindValue(QStringLiteral(":product_id"), m_product_id);
    if (!ProductSql::exec(query) || !query.next())
        return QString();
    return query.value(0).toString();
}

// Keeps the edit in memory until save() writes it. Only a repeat of the pending value is ignored;
// a first value marks the record as unsaved even if the row already holds the same text.
void ProductModel::updateTemplateFieldValue(int templatefield_id, const QString &value)
{
    if (m_templateFieldValues.contains(templatefield_id) && m_templateFieldValues.value(templatefield_id) == value)
        return;
    m_templateFieldValues.insert(templatefield_id, value);
    markUnsaved();
}

// Writes the pending edits inside the transaction opened by save(), and returns false at the first
// failure so that the caller can roll back. Each field is updated first and inserted only if no
// live row was there, which keeps a repeated save from adding rows.
bool ProductModel::storeTemplateFieldValues(int product_id, const QString &now, int user)
{
    for (auto it = m_templateFieldValues.constBegin(); it != m_templateFieldValues.constEnd(); ++it) {
        QSqlQuery query;
        query.prepare(QStringLiteral("UPDATE templateproductfields SET value=:value, modified=:modified, "
                                     "modifiedby=:modifiedby WHERE templatefield_id=:templatefield_id "
                                     "AND product_id=:product_id AND status=0"));
        query.bindValue(QStringLiteral(":value"), it.value());
        query.bindValue(QStringLiteral(":modified"), now);
        query.bindValue(QStringLiteral(":modifiedby"), user);
        query.bindValue(QStringLiteral(":templatefield_id"), it.key());
        query.bindValue(QStringLiteral(":product_id"), product_id);
        if (!ProductSql::exec(query))
            return false;
        // The count decides between the two statements. At least one row means that the field was
        // already stored for this product and the insert must be skipped.
        if (query.numRowsAffected() > 0)
            continue;
        query.prepare(QStringLiteral("INSERT INTO templateproductfields (templatefield_id, product_id, value, created, "
                                     "createdby, modified, modifiedby, status) VALUES (:templatefield_id, :product_id, "
                                     ":value, :created, :createdby, :modified, :modifiedby, 0)"));
        query.bindValue(QStringLiteral(":templatefield_id"), it.key());
        query.bindValue(QStringLiteral(":product_id"), product_id);
        query.bindValue(QStringLiteral(":value"), it.value());
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
        query.bindValue(QStringLiteral(":modified"), now);
        query.bindValue(QStringLiteral(":modifiedby"), user);
        if (!ProductSql::exec(query))
            return false;
    }
    m_templateFieldValues.clear();
    return true;
}
