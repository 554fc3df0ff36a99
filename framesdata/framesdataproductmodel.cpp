/*
 * Looks up one catalogue product by a scanned or typed code and links it to a local product row.
 * Setting the search string starts a request when none is running, and the reply handler parses
 * the JSON, copies it into the properties and finds or creates the local product. One table ties
 * each catalogue property to its JSON key, its member and its setter, and drives both the filling
 * and the lookup by name. m_loading gates the flow: text that arrives during a request is stored,
 * and the ends of the reply path compare it with m_lastsearch to decide on another search.
 * Listeners should read the properties on loadingComplete, because the setters emit their signals
 * one by one while a record is still being filled.
 */
#include "framesdata/framesdataproductmodel.h"

#include "app/core/logsafe.h"
#include "framesdata/framesdataapi.h"
#include "models/products/productmodel.h"
#include "sync/networkaccess.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Renders a JSON value as a single line for the debug log. The two callers hand over a QJsonObject
// and a QJsonArray, which convert to QJsonValue implicitly. QJsonDocument has separate
// constructors for arrays and objects, hence the two branches.
QString compact(const QJsonValue &value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Objects pass through LogSafe::redacted before they are printed. A value that is neither
    // array nor object becomes an empty object here, since toObject() does not fail on a wrong
    // type.
    return QString::fromUtf8(QJsonDocument(LogSafe::redacted(value.toObject())).toJson(QJsonDocument::Compact));
}

} // namespace

FramesDataProductModel::FramesDataProductModel(QObject *parent)
    : QObject(parent)
{
    m_manager = NetworkAccess::create(this);
    // One connection on the manager serves every request, so search() does not connect anything
    // per reply. Replies to first attempts and to the shortened retry all arrive at replyReceived.
    connect(m_manager, &QNetworkAccessManager::finished, this, &FramesDataProductModel::replyReceived);
}

// Describes the catalogue properties, one row each, in the order property name, JSON key, JSON
// object to read from, way of reading, member pointer and setter pointer. fill() walks the rows to
// store values and getValue() uses them to read values back. A new property needs a row here, a
// FRAMESDATA_SETTER line below, and its member, setter and signal in the class.
const QVector<FramesDataProductModel::CatalogueField> &FramesDataProductModel::catalogueFields()
{
    // Built on the first call and kept for the life of the program. It is const, so its elements
    // do not move, and getValue() relies on that when it keeps pointers to them. The same JSON key
    // may occur twice: Market and StyleFramesMasterID are read from the style as fds properties
    // and from the configuration as fdc properties, so the property name, not the key, has to be
    // unique.
    static const QVector<CatalogueField> fields{
        {"fdsManufacturerFramesMasterID", "ManufacturerFramesMasterID", CatalogueField::Style, CatalogueField::AnyValue, &FramesDataProductModel::m_fdsManufacturerFramesMasterID, &FramesDataProductModel::setFdsManufacturerFramesMasterID},
        {"fdsBrandFramesMasterID", "BrandFramesMasterID", CatalogueField::Style, CatalogueField::AnyValue, &FramesDataProductModel::m_fdsBrandFramesMasterID, &FramesDataProductModel::setFdsBrandFramesMasterID},
        {"fdsCollectionFramesMasterID", "CollectionFramesMasterID", CatalogueField::Style, CatalogueField::AnyValue, &FramesDataProductModel::m_fdsCollectionFramesMasterID, &FramesDataProductModel::setFdsCollectionFramesMasterID},
        {"fdsStyleFramesMasterID", "StyleFramesMasterID", CatalogueField::Style, CatalogueField::AnyValue, &FramesDataProductModel::m_fdsStyleFramesMasterID, &FramesDataProductModel::setFdsStyleFramesMasterID},
        {"fdsManufacturerName", "ManufacturerName", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsManufacturerName, &FramesDataProductModel::setFdsManufacturerName},
        {"fdsBrandName", "BrandName", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsBrandName, &FramesDataProductModel::setFdsBrandName},
        {"fdsCollectionName", "CollectionName", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsCollectionName, &FramesDataProductModel::setFdsCollectionName},
        {"fdsStyleName", "StyleName", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsStyleName, &FramesDataProductModel::setFdsStyleName},
        {"fdsStyleStatus", "StyleStatus", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsStyleStatus, &FramesDataProductModel::setFdsStyleStatus},
        {"fdsStyleCreatedOn", "StyleCreatedOn", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsStyleCreatedOn, &FramesDataProductModel::setFdsStyleCreatedOn},
        {"fdsStyleDiscontinuedOn", "StyleDiscontinuedOn", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsStyleDiscontinuedOn, &FramesDataProductModel::setFdsStyleDiscontinuedOn},
        {"fdsStyleLastModifiedOn", "StyleLastModifiedOn", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsStyleLastModifiedOn, &FramesDataProductModel::setFdsStyleLastModifiedOn},
        {"fdsProductGroup", "ProductGroup", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsProductGroup, &FramesDataProductModel::setFdsProductGroup},
        {"fdsAge", "Age", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsAge, &FramesDataProductModel::setFdsAge},
        {"fdsGender", "Gender", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsGender, &FramesDataProductModel::setFdsGender},
        {"fdsMaterial", "Material", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsMaterial, &FramesDataProductModel::setFdsMaterial},
        {"fdsMaterialDescription", "MaterialDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsMaterialDescription, &FramesDataProductModel::setFdsMaterialDescription},
        {"fdsPreciousMetal", "PreciousMetal", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsPreciousMetal, &FramesDataProductModel::setFdsPreciousMetal},
        {"fdsPreciousMetalDescription", "PreciousMetalDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsPreciousMetalDescription, &FramesDataProductModel::setFdsPreciousMetalDescription},
        {"fdsCountry", "Country", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsCountry, &FramesDataProductModel::setFdsCountry},
        {"fdsTemple", "Temple", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsTemple, &FramesDataProductModel::setFdsTemple},
        {"fdsTempleDescription", "TempleDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsTempleDescription, &FramesDataProductModel::setFdsTempleDescription},
        {"fdsBridge", "Bridge", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsBridge, &FramesDataProductModel::setFdsBridge},
        {"fdsBridgeDescription", "BridgeDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsBridgeDescription, &FramesDataProductModel::setFdsBridgeDescription},
        {"fdsLens", "Lens", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsLens, &FramesDataProductModel::setFdsLens},
        {"fdsLensDescription", "LensDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsLensDescription, &FramesDataProductModel::setFdsLensDescription},
        {"fdsTrim", "Trim", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsTrim, &FramesDataProductModel::setFdsTrim},
        {"fdsTrimDescription", "TrimDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsTrimDescription, &FramesDataProductModel::setFdsTrimDescription},
        {"fdsClipSunglass", "ClipSunglass", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsClipSunglass, &FramesDataProductModel::setFdsClipSunglass},
        {"fdsClipSunglassDescription", "ClipSunglassDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsClipSunglassDescription, &FramesDataProductModel::setFdsClipSunglassDescription},
        {"fdsSideshields", "Sideshields", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsSideshields, &FramesDataProductModel::setFdsSideshields},
        {"fdsSideshieldsDescription", "SideshieldsDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsSideshieldsDescription, &FramesDataProductModel::setFdsSideshieldsDescription},
        {"fdsEdgeType", "EdgeType", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsEdgeType, &FramesDataProductModel::setFdsEdgeType},
        {"fdsCaseType", "CaseType", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsCaseType, &FramesDataProductModel::setFdsCaseType},
        {"fdsCaseDescription", "CaseDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsCaseDescription, &FramesDataProductModel::setFdsCaseDescription},
        {"fdsHinge", "Hinge", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsHinge, &FramesDataProductModel::setFdsHinge},
        {"fdsRim", "Rim", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsRim, &FramesDataProductModel::setFdsRim},
        {"fdsFrameShape", "FrameShape", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsFrameShape, &FramesDataProductModel::setFdsFrameShape},
        {"fdsShapeDescription", "ShapeDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsShapeDescription, &FramesDataProductModel::setFdsShapeDescription},
        {"fdsMonthIntro", "MonthIntro", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsMonthIntro, &FramesDataProductModel::setFdsMonthIntro},
        {"fdsYearIntro", "YearIntro", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsYearIntro, &FramesDataProductModel::setFdsYearIntro},
        {"fdsFeatures", "Features", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsFeatures, &FramesDataProductModel::setFdsFeatures},
        {"fdsFramePDID", "FramePDID", CatalogueField::Style, CatalogueField::AnyValue, &FramesDataProductModel::m_fdsFramePDID, &FramesDataProductModel::setFdsFramePDID},
        {"fdsFramesPD", "FramesPD", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsFramesPD, &FramesDataProductModel::setFdsFramesPD},
        {"fdsFramesPDDescription", "FramesPDDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsFramesPDDescription, &FramesDataProductModel::setFdsFramesPDDescription},
        {"fdsLensVision", "LensVision", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsLensVision, &FramesDataProductModel::setFdsLensVision},
        {"fdsLensVisionDescription", "LensVisionDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsLensVisionDescription, &FramesDataProductModel::setFdsLensVisionDescription},
        {"fdsRX", "RX", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsRX, &FramesDataProductModel::setFdsRX},
        {"fdsRXDescription", "RXDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsRXDescription, &FramesDataProductModel::setFdsRXDescription},
        {"fdsWarranty", "Warranty", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsWarranty, &FramesDataProductModel::setFdsWarranty},
        {"fdsWarrantyDescription", "WarrantyDescription", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsWarrantyDescription, &FramesDataProductModel::setFdsWarrantyDescription},
        {"fdsStyleNew", "StyleNew", CatalogueField::Style, CatalogueField::Flag, &FramesDataProductModel::m_fdsStyleNew, &FramesDataProductModel::setFdsStyleNew},
        {"fdsBestSeller", "BestSeller", CatalogueField::Style, CatalogueField::Flag, &FramesDataProductModel::m_fdsBestSeller, &FramesDataProductModel::setFdsBestSeller},
        {"fdsMarket", "Market", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsMarket, &FramesDataProductModel::setFdsMarket},
        {"fdsFrameType", "FrameType", CatalogueField::Style, CatalogueField::Text, &FramesDataProductModel::m_fdsFrameType, &FramesDataProductModel::setFdsFrameType},
        {"fdcStyleFramesMasterID", "StyleFramesMasterID", CatalogueField::Configuration, CatalogueField::AnyValue, &FramesDataProductModel::m_fdcStyleFramesMasterID, &FramesDataProductModel::setFdcStyleFramesMasterID},
        {"fdcConfigurationFramesMasterID", "ConfigurationFramesMasterID", CatalogueField::Configuration, CatalogueField::AnyValue, &FramesDataProductModel::m_fdcConfigurationFramesMasterID, &FramesDataProductModel::setFdcConfigurationFramesMasterID},
        {"fdcConfigurationFPC", "ConfigurationFPC", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcConfigurationFPC, &FramesDataProductModel::setFdcConfigurationFPC},
        {"fdcUPC", "UPC", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcUPC, &FramesDataProductModel::setFdcUPC},
        {"fdcSKU", "SKU", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcSKU, &FramesDataProductModel::setFdcSKU},
        {"fdcFrameColorGroup", "FrameColorGroup", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcFrameColorGroup, &FramesDataProductModel::setFdcFrameColorGroup},
        {"fdcFrameColor", "FrameColor", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcFrameColor, &FramesDataProductModel::setFdcFrameColor},
        {"fdcFrameColorCode", "FrameColorCode", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcFrameColorCode, &FramesDataProductModel::setFdcFrameColorCode},
        {"fdcLensColor", "LensColor", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcLensColor, &FramesDataProductModel::setFdcLensColor},
        {"fdcLensColorCode", "LensColorCode", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcLensColorCode, &FramesDataProductModel::setFdcLensColorCode},
        {"fdcEyeSize", "EyeSize", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcEyeSize, &FramesDataProductModel::setFdcEyeSize},
        {"fdcA", "A", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcA, &FramesDataProductModel::setFdcA},
        {"fdcB", "B", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcB, &FramesDataProductModel::setFdcB},
        {"fdcED", "ED", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcED, &FramesDataProductModel::setFdcED},
        {"fdcEDAngle", "EDAngle", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcEDAngle, &FramesDataProductModel::setFdcEDAngle},
        {"fdcTempleLength", "TempleLength", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcTempleLength, &FramesDataProductModel::setFdcTempleLength},
        {"fdcBridgeSize", "BridgeSize", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcBridgeSize, &FramesDataProductModel::setFdcBridgeSize},
        {"fdcDBL", "DBL", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcDBL, &FramesDataProductModel::setFdcDBL},
        {"fdcSTS", "STS", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcSTS, &FramesDataProductModel::setFdcSTS},
        {"fdcCircumference", "Circumference", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcCircumference, &FramesDataProductModel::setFdcCircumference},
        {"fdcZTilt", "ZTilt", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcZTilt, &FramesDataProductModel::setFdcZTilt},
        {"fdcFCRV", "FCRV", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcFCRV, &FramesDataProductModel::setFdcFCRV},
        {"fdcChangedPrice", "ChangedPrice", CatalogueField::Configuration, CatalogueField::Flag, &FramesDataProductModel::m_fdcChangedPrice, &FramesDataProductModel::setFdcChangedPrice},
        {"fdcNewPrice", "NewPrice", CatalogueField::Configuration, CatalogueField::Flag, &FramesDataProductModel::m_fdcNewPrice, &FramesDataProductModel::setFdcNewPrice},
        {"fdcCompletePrice", "CompletePrice", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcCompletePrice, &FramesDataProductModel::setFdcCompletePrice},
        {"fdcFrontPrice", "FrontPrice", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcFrontPrice, &FramesDataProductModel::setFdcFrontPrice},
        {"fdcTemplesPrice", "TemplesPrice", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcTemplesPrice, &FramesDataProductModel::setFdcTemplesPrice},
        {"fdcHalfTemplesPrice", "HalfTemplesPrice", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcHalfTemplesPrice, &FramesDataProductModel::setFdcHalfTemplesPrice},
        {"fdcPriceDescription", "PriceDescription", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcPriceDescription, &FramesDataProductModel::setFdcPriceDescription},
        {"fdcPriceLastModifiedOn", "PriceLastModifiedOn", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcPriceLastModifiedOn, &FramesDataProductModel::setFdcPriceLastModifiedOn},
        {"fdcConfigurationImageName", "ConfigurationImageName", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcConfigurationImageName, &FramesDataProductModel::setFdcConfigurationImageName},
        {"fdcConfigurationLastModifiedOn", "ConfigurationLastModifiedOn", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcConfigurationLastModifiedOn, &FramesDataProductModel::setFdcConfigurationLastModifiedOn},
        {"fdcConfigurationCreatedOn", "ConfigurationCreatedOn", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcConfigurationCreatedOn, &FramesDataProductModel::setFdcConfigurationCreatedOn},
        {"fdcConfigurationStatus", "ConfigurationStatus", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcConfigurationStatus, &FramesDataProductModel::setFdcConfigurationStatus},
        {"fdcConfigurationDefault", "ConfigurationDefault", CatalogueField::Configuration, CatalogueField::Flag, &FramesDataProductModel::m_fdcConfigurationDefault, &FramesDataProductModel::setFdcConfigurationDefault},
        {"fdcMarket", "Market", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcMarket, &FramesDataProductModel::setFdcMarket},
        {"fdcCurrency", "Currency", CatalogueField::Configuration, CatalogueField::Text, &FramesDataProductModel::m_fdcCurrency, &FramesDataProductModel::setFdcCurrency},
    };
    return fields;
}

// Returns the property names in table order. Each of them is accepted by getValue(), so a caller
// can loop over this list to read out the whole catalogue record.
QStringList FramesDataProductModel::catalogueFieldNames()
{
    QStringList names;
    for (const CatalogueField &f : catalogueFields())
        names << QLatin1String(f.name);
    return names;
}

// Reads a catalogue property by its property name, not by its JSON key: fdcSKU finds a value,
// while SKU or sku gives an empty string. The match is case sensitive. An unknown name gives the
// same empty result as a known field without text, so the caller can't tell the two apart.
QString FramesDataProductModel::getValue(QString field)
{
    // The index is built once, on the first call, and shared by all instances. That works because
    // it holds table rows and no values; the value is taken from this object through the member
    // pointer at the end.
    static const QHash<QString, const CatalogueField *> byName = [] {
        QHash<QString, const CatalogueField *> h;
        // The loop variable must stay a reference. With a copy, the stored address would point to
        // a loop local that is gone after each pass, instead of to the row in the static table.
        for (const CatalogueField &f : catalogueFields())
            h.insert(QLatin1String(f.name), &f);
        return h;
    }();
    // For a name that is not in the hash, value() returns a default-constructed pointer, which is
    // null, and the next line tests for it.
    const CatalogueField *f = byName.value(field);
    return f ? this->*(f->member) : QString();
}

// Resets the general product properties through their setters, so bound views are told about each
// value that really changes. It leaves m_loading false whatever it was before, and
// networkFailure() and failureEnd() build on that. It emits no loadingComplete; that is left to
// the callers.
void FramesDataProductModel::clear()
{
    // Raised while the values change, so that a listener which sets a new search string in the
    // middle of the reset only stores it and does not start a request. After a failed request the
    // flag is already true and this line emits nothing.
    setLoading(true);
    setProduct_id(0);
    setSku(QString());
    // Zero is the value import() takes to mean that there is no GTIN to match on.
    setGtin(0);
    setCategory(QString());
    setBrand(QString());
    setManufacturer(QString());
    setFramestatus(QString());
    setFramecolourcode(QString());
    setEyesize(QString());
    setTemplelength(QString());
    setBridgesize(QString());
    setPricedesc(QString());
    setImage(QString());
    setTitle(QString());
    setColour1(QString());
    setColour2(QString());
    setPrice(0);
    // Must stay last. From here on setSearchstring() starts requests again, which the retry in
    // networkFailure() needs.
    setLoading(false);
}

// Starts a lookup and returns at once; the result comes later through replyReceived(). An empty
// string sends no request, clears the product and emits no loadingComplete. The old product values
// stay visible until the reply has been handled.
void FramesDataProductModel::search(QString searchstring)
{
    qDebug().noquote() << "FramesDataProductModel::search: " << searchstring;
    // Recorded before the test for an empty string, so that an empty search counts as done too.
    // When a request ends, a difference between this and m_searchstring means that the text was
    // changed in the meantime.
    m_lastsearch = searchstring;
    if (searchstring.isEmpty()) {
        clear();
        return;
    }
    // Set before the request goes out. While it is true, setSearchstring() stores new text without
    // starting a second request on top of this one.
    setLoading(true);
    const QUrl url = FramesDataApi::styleConfigurationsByUpcUrl(FramesDataApi::storedTicket(), searchstring);
    // The address was built with the stored ticket, so it goes through LogSafe::redacted before it
    // is written to the log.
    qDebug().noquote() << "FramesDataProductModel::queryurl: " << LogSafe::redacted(url);
    FramesDataApi::get(m_manager, url);
    qDebug() << "FramesDataProductModel m_manager->get";
}

// Handles the end of every request. A network error goes to networkFailure(), which may retry; an
// unusable body goes to failureEnd(); a readable answer, even one without products, goes to
// successEnd(). Each path must reach one of these, because otherwise m_loading would stay true and
// setSearchstring() would not start another search.
void FramesDataProductModel::replyReceived(QNetworkReply *reply)
{
    qDebug().noquote() << "FramesDataProductModel Received Reply: "
                       << QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss"));
    // With QNetworkAccessManager the receiver has to dispose of the reply. Deletion is deferred to
    // the event loop, so the reply can still be read below, and placing the call here covers all
    // the early returns.
    reply->deleteLater();
    // Qt also reports HTTP error statuses such as 404 as reply errors, so an answer with such a
    // status takes this branch and its body is not parsed as a product.
    if (reply->error() != QNetworkReply::NoError) {
        networkFailure(reply);
        return;
    }
    const QString text = QString::fromUtf8(FramesDataApi::body(reply));
    qDebug() << "Reply Size: " << text.size();
    // A body of spaces or line breaks counts as blank as well. It is caught here so that the log
    // says blank response instead of showing a JSON parse error.
    if (text.trimmed().isEmpty()) {
        qDebug() << "Error occured: Server returned blank response";
        failureEnd();
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Broken JSON ends the search without a second attempt. The retry with a shortened code exists
    // for network errors only.
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << "Error occured (JSON): Code " << error.errorString();
        failureEnd();
        return;
    }
    if (doc.isNull() || doc.isEmpty()) {
        qDebug() << "Error occured: Server returned blank response";
        failureEnd();
        return;
    }
    // The top level must be an object with this member. A top-level array or an object without it
    // is a failure, which is different from a valid answer that lists no configurations.
    if (!doc.isObject() || !doc.object().contains(QLatin1String("StyleConfigurations"))) {
        qDebug() << "Error occured: Server returned response without result";
        failureEnd();
        return;
    }
    // The check above proves only that the member is present. If it is null or of another type,
    // toObject() gives an empty object, the list below is then empty too, and the answer is
    // handled as no product found.
    const QJsonObject style = doc.object().value(QLatin1String("StyleConfigurations")).toObject();
    qDebug().noquote() << "baseproduct: " << compact(style);
    const QJsonValue list = style.value(QLatin1String("Configurations"));
    // A null, missing or differently typed list is turned into an empty array, so the code below
    // has one case to test.
    const QJsonArray configurations = list.isArray() ? list.toArray() : QJsonArray();
    qDebug().noquote() << "FRPRODUCTS: " << compact(configurations);
    // No match is a normal result. The previous product is cleared so that it does not stay on
    // display, and the search still ends as a success. By then clear() has already lowered
    // m_loading, so the setLoading(false) in successEnd() emits nothing more.
    if (configurations.isEmpty()) {
        clear();
        successEnd();
        return;
    }
    // Read once before the loop, so the image addresses of all the configurations in this reply
    // are built with the same ticket.
    const QString ticket = FramesDataApi::storedTicket();
    // Each pass writes to the same properties. With three configurations in the list, the values
    // of the third remain, and import(), which runs once after the loop, works with those.
    for (const QJsonValue &c : configurations) {
        qDebug().noquote() << "ManufacturerFramesMasterID string:"
                           << FramesDataApi::anyValue(style, QStringLiteral("ManufacturerFramesMasterID"));
        qDebug() << "ManufacturerFramesMasterID int:" << FramesDataApi::id32(style, QStringLiteral("ManufacturerFramesMasterID"));
        fill(style, c.toObject(), ticket);
    }
    import();
    qDebug() << "FD product_id: " << m_product_id;
    successEnd();
}

// Copies one configuration and the style it belongs to into the properties. The first part sets
// the general product values, with conversions and fallbacks; the loop at the end stores the
// catalogue values from the table. Nothing is written to the database here, as import() does that
// from the members set in this method, so it has to run afterwards.
void FramesDataProductModel::fill(const QJsonObject &style, const QJsonObject &c, const QString &ticket)
{
    using FramesDataApi::text;
    setSku(text(c, QStringLiteral("SKU")));
    bool ok = false;
    // Empty text, letters or a number too large for 64 bits make the conversion fail, and the GTIN
    // becomes 0. Leading zeros are lost in the number: 012345678905 is stored as 12345678905. The
    // text form remains available in the fdcUPC property.
    const qlonglong gtin = text(c, QStringLiteral("UPC")).toLongLong(&ok, 10);
    setGtin(ok ? gtin : 0);
    // The local category is filled from the collection name, so a change to that mapping also
    // changes what import() hands to new products.
    setCategory(text(style, QStringLiteral("CollectionName")));
    setBrand(text(style, QStringLiteral("BrandName")));
    setManufacturer(text(style, QStringLiteral("ManufacturerName")));
    // Exactly the text A gives Active. Any other status, including an empty one or a lower-case a,
    // gives Discontinued.
    setFramestatus(text(c, QStringLiteral("ConfigurationStatus")) == QLatin1String("A") ? QStringLiteral("Active")
                                                                                         : QStringLiteral("Discontinued"));
    setFramecolourcode(text(c, QStringLiteral("FrameColorCode")));
    setEyesize(text(c, QStringLiteral("EyeSize")));
    setTemplelength(text(c, QStringLiteral("TempleLength")));
    setBridgesize(text(c, QStringLiteral("BridgeSize")));
    setPricedesc(text(c, QStringLiteral("PriceDescription")));
    // Uses the UPC as text and not m_gtin, because the number has lost any leading zeros. The
    // address is built with the current ticket; import() replaces that before it passes the
    // address to a product.
    setImage(FramesDataApi::imageByManufacturer(FramesDataApi::id32(style, QStringLiteral("ManufacturerFramesMasterID")),
                                                text(c, QStringLiteral("UPC")), ticket));
    setTitle(text(style, QStringLiteral("StyleName")));
    const QString frameColour = text(c, QStringLiteral("FrameColor"));
    // The specific frame colour wins, and the colour group is used when it is empty. With no
    // FrameColor and a FrameColorGroup of Brown, colour1 becomes Brown.
    setColour1(frameColour.isEmpty() ? text(c, QStringLiteral("FrameColorGroup")) : frameColour);
    setColour2(text(c, QStringLiteral("LensColor")));
    // The C locale reads a point as the decimal sign whatever the user's settings are, so 129.95
    // gives 129.95 on a system that writes decimal commas too. Text that is no number, such as an
    // empty price, gives 0. The flag ok is reused from the GTIN and overwritten by this call.
    const double price = QLocale::c().toDouble(text(c, QStringLiteral("CompletePrice")), &ok);
    setPrice(ok ? price : 0);

    // Stores the catalogue values row by row. The row selects the JSON object, the key and the
    // reading function, and the value goes through the setter instead of straight into the member,
    // so that the change signal is emitted. For the fdcMarket row, for example, Market is read
    // from the configuration as text and passed to setFdcMarket.
    for (const CatalogueField &f : catalogueFields()) {
        const QJsonObject &from = f.source == CatalogueField::Style ? style : c;
        const QString key = QLatin1String(f.key);
        QString value;
        // All three readings produce a QString, flags included, which lets every row share one
        // member type and one setter type. A new reading kind needs its own case here, or its
        // properties would be set to an empty string.
        switch (f.reading) {
        case CatalogueField::Text: value = text(from, key); break;
        case CatalogueField::AnyValue: value = FramesDataApi::anyValue(from, key); break;
        case CatalogueField::Flag: value = FramesDataApi::flag(from, key); break;
        }
        (this->*(f.setter))(value);
    }
}

// The live local product of the same GTIN or SKU, else a new one. A GTIN of
// 0 or an empty SKU matches nothing.
void FramesDataProductModel::import()
{
    // Collects the conditions that can be used. With both a GTIN and an SKU the clause becomes
    // gtin=:gtin OR sku=:sku, and with one of them just that part.
    QStringList match;
    if (m_gtin != 0)
        match << QStringLiteral("gtin=:gtin");
    if (!m_sku.isEmpty())
        match << QStringLiteral("sku=:sku");
    // Without a GTIN and without an SKU there is nothing to compare, so no query is run and a new
    // product is created.
    if (!match.isEmpty()) {
        QSqlQuery query(QSqlDatabase::database());
        // The parentheses around the conditions matter: AND binds tighter than OR in SQL, so
        // without them status=0 would apply to the last condition only. There is no ordering, so
        // if several rows match, the database decides which one is returned.
        query.prepare(QStringLiteral("SELECT product_id FROM products WHERE (%1) AND status=0 LIMIT 1")
                          .arg(match.join(QLatin1String(" OR "))));
        // These two tests must mirror the ones that built the clause, so that each placeholder in
        // the statement gets a value and no value is bound to a placeholder that is absent.
        if (m_gtin != 0)
            query.bindValue(QStringLiteral(":gtin"), m_gtin);
        if (!m_sku.isEmpty())
            query.bindValue(QStringLiteral(":sku"), m_sku);
        // On a match only the id is taken over. The existing row is not updated with the catalogue
        // values, which stay in this object.
        if (query.exec() && query.next()) {
            setProduct_id(query.value(0).toInt());
            return;
        }
        // Reached both when no row matched and when the query failed; lastError() tells them
        // apart. In either case the code goes on to create a new product.
        if (query.lastError().isValid())
            qWarning() << "FramesDataProductModel::import match failed:" << query.lastError().text();
    }
    qDebug() << "Adding new product from FramesData to Ravel";
    // A temporary object that lives until the end of this method. It receives the general values
    // only; frame status, sizes, colour code, price description and the catalogue properties are
    // not passed on.
    ProductModel product;
    product.setSku(m_sku);
    product.setGtin(m_gtin);
    product.setCategory(m_category);
    product.setBrand(m_brand);
    product.setManufacturer(m_manufacturer);
    // m_image was built with the current ticket. The placeholder is put in through withTicket()
    // before the address reaches the product, while m_image itself keeps the ticket for use in
    // this object.
    product.setImage(FramesDataApi::withTicket(m_image, FramesDataApi::ticketPlaceholder()));
    product.setTitle(m_title);
    product.setColour1(m_colour1);
    product.setColour2(m_colour2);
    product.setPrice(m_price);
    product.save();
    // The id is read after save(), and from then on m_product_id refers to the new product in the
    // same way as to a matched one.
    setProduct_id(product.product_id());
}

// Logs the error, clears the product and gives a 13-character search string one more try without
// its last character. For 0123456789012 the retry searches 012345678901. That text has 12
// characters, so a second failure does not lead to a third request.
void FramesDataProductModel::networkFailure(QNetworkReply *reply)
{
    qDebug().noquote() << "Error occured (Network): Code " << LogSafe::redactedText(reply->errorString());
    // The error text and the body are redacted before logging, the body once as bytes and once
    // more as text.
    qDebug().noquote() << "Reply: " << LogSafe::redactedText(QString::fromUtf8(LogSafe::redacted(FramesDataApi::body(reply))));
    // Has to come before the retry: it lowers m_loading, and setSearchstring() starts a request
    // only while that is false.
    clear();
    bool retrying = false;
    if (m_searchstring.size() == 13) {
        // Going through setSearchstring() also announces the shortened text, so a bound input
        // field shows the code that is really being searched.
        setSearchstring(m_searchstring.left(12));
        // m_loading is true again if setSearchstring() has started a request. In that case
        // loadingComplete is held back, and listeners get it when the retry ends instead of
        // hearing of a result while one is still pending.
        retrying = m_loading;
    }
    qDebug() << "m_searchstring.length(): " << m_searchstring.size();
    qDebug().noquote() << "m_searchstring.left(12): " << m_searchstring.left(12);
    if (!retrying)
        emit loadingComplete();
}

// Ends a search whose answer could not be used. The product is cleared first, so that listeners to
// loadingComplete see the empty state with m_loading already false.
void FramesDataProductModel::failureEnd()
{
    clear();
    emit loadingComplete();
    // Picks up text that was entered while the request was running. It calls search() directly
    // because m_searchstring already holds that text, and setSearchstring() would return early on
    // an equal value.
    if (m_lastsearch != m_searchstring)
        search(m_searchstring);
}

// Ends a search that was answered, with or without a product. Unlike failureEnd() it leaves the
// values alone, since replyReceived() has filled or cleared them by now.
void FramesDataProductModel::successEnd()
{
    setLoading(false);
    emit loadingComplete();
    // Example: a request for 123 is running when the text becomes 1234. The new text was only
    // stored, so here 123 differs from 1234 and a second search starts. If a listener to
    // loadingComplete has already started one, search() has made both strings equal and nothing is
    // sent twice.
    if (m_lastsearch != m_searchstring)
        search(m_searchstring);
}

// Entry point for new search text. When idle it searches at once; during a request it stores the
// text, and the end of that request picks it up. Of several changes made meanwhile, the last one
// is searched and the ones between are skipped.
void FramesDataProductModel::setSearchstring(const QString &searchstring)
{
    // Setting the same text again does nothing, so it does not repeat a search. It also stops a
    // two-way binding from calling back and forth.
    if (m_searchstring == searchstring)
        return;
    // Stored before the signal, so that a listener reading the property already sees the new text.
    m_searchstring = searchstring;
    emit searchstringChanged(searchstring);
    if (!m_loading)
        search(searchstring);
}

// Defines a complete property setter. An equal value returns without a signal, which keeps
// bindings from looping and spares views needless updates; a null and an empty QString compare
// equal, so clearing an empty field is silent. The member is written before the signal is emitted,
// so slots read the new value.
#define FRAMESDATA_SETTER(Setter, Type, member, Signal) \
    void FramesDataProductModel::Setter(Type value)     \
    {                                                   \
        if (member == value)                            \
            return;                                     \
        member = value;                                 \
        emit Signal(value);                             \
    }

// The lines carry no semicolon because each one expands to a whole function definition. Strings
// are taken by const reference, numbers and the flag by value. setSearchstring() is written out
// above because it also starts a search. The setters of the fds and fdc properties are the ones
// whose addresses stand in catalogueFields(), so renaming one means changing its row there as
// well.
FRAMESDATA_SETTER(setLoading, bool, m_loading, loadingChanged)
FRAMESDATA_SETTER(setFramestatus, const QString &, m_framestatus, framestatusChanged)
FRAMESDATA_SETTER(setFramecolourcode, const QString &, m_framecolourcode, framecolourcodeChanged)
FRAMESDATA_SETTER(setEyesize, const QString &, m_eyesize, eyesizeChanged)
FRAMESDATA_SETTER(setTemplelength, const QString &, m_templelength, templelengthChanged)
FRAMESDATA_SETTER(setPricedesc, const QString &, m_pricedesc, pricedescChanged)
FRAMESDATA_SETTER(setBridgesize, const QString &, m_bridgesize, bridgesizeChanged)
FRAMESDATA_SETTER(setSku, const QString &, m_sku, skuChanged)
FRAMESDATA_SETTER(setGtin, qlonglong, m_gtin, gtinChanged)
FRAMESDATA_SETTER(setCategory, const QString &, m_category, categoryChanged)
FRAMESDATA_SETTER(setBrand, const QString &, m_brand, brandChanged)
FRAMESDATA_SETTER(setManufacturer, const QString &, m_manufacturer, manufacturerChanged)
FRAMESDATA_SETTER(setImage, const QString &, m_image, imageChanged)
FRAMESDATA_SETTER(setProduct_id, int, m_product_id, product_idChanged)
FRAMESDATA_SETTER(setTitle, const QString &, m_title, titleChanged)
FRAMESDATA_SETTER(setColour1, const QString &, m_colour1, colour1Changed)
FRAMESDATA_SETTER(setColour2, const QString &, m_colour2, colour2Changed)
FRAMESDATA_SETTER(setPrice, double, m_price, priceChanged)
FRAMESDATA_SETTER(setFdsManufacturerFramesMasterID, const QString &, m_fdsManufacturerFramesMasterID, fdsManufacturerFramesMasterIDChanged)
FRAMESDATA_SETTER(setFdsBrandFramesMasterID, const QString &, m_fdsBrandFramesMasterID, fdsBrandFramesMasterIDChanged)
FRAMESDATA_SETTER(setFdsCollectionFramesMasterID, const QString &, m_fdsCollectionFramesMasterID, fdsCollectionFramesMasterIDChanged)
FRAMESDATA_SETTER(setFdsStyleFramesMasterID, const QString &, m_fdsStyleFramesMasterID, fdsStyleFramesMasterIDChanged)
FRAMESDATA_SETTER(setFdsManufacturerName, const QString &, m_fdsManufacturerName, fdsManufacturerNameChanged)
FRAMESDATA_SETTER(setFdsBrandName, const QString &, m_fdsBrandName, fdsBrandNameChanged)
FRAMESDATA_SETTER(setFdsCollectionName, const QString &, m_fdsCollectionName, fdsCollectionNameChanged)
FRAMESDATA_SETTER(setFdsStyleName, const QString &, m_fdsStyleName, fdsStyleNameChanged)
FRAMESDATA_SETTER(setFdsStyleStatus, const QString &, m_fdsStyleStatus, fdsStyleStatusChanged)
FRAMESDATA_SETTER(setFdsStyleCreatedOn, const QString &, m_fdsStyleCreatedOn, fdsStyleCreatedOnChanged)
FRAMESDATA_SETTER(setFdsStyleDiscontinuedOn, const QString &, m_fdsStyleDiscontinuedOn, fdsStyleDiscontinuedOnChanged)
FRAMESDATA_SETTER(setFdsStyleLastModifiedOn, const QString &, m_fdsStyleLastModifiedOn, fdsStyleLastModifiedOnChanged)
FRAMESDATA_SETTER(setFdsProductGroup, const QString &, m_fdsProductGroup, fdsProductGroupChanged)
FRAMESDATA_SETTER(setFdsAge, const QString &, m_fdsAge, fdsAgeChanged)
FRAMESDATA_SETTER(setFdsGender, const QString &, m_fdsGender, fdsGenderChanged)
FRAMESDATA_SETTER(setFdsMaterial, const QString &, m_fdsMaterial, fdsMaterialChanged)
FRAMESDATA_SETTER(setFdsMaterialDescription, const QString &, m_fdsMaterialDescription, fdsMaterialDescriptionChanged)
FRAMESDATA_SETTER(setFdsPreciousMetal, const QString &, m_fdsPreciousMetal, fdsPreciousMetalChanged)
FRAMESDATA_SETTER(setFdsPreciousMetalDescription, const QString &, m_fdsPreciousMetalDescription, fdsPreciousMetalDescriptionChanged)
FRAMESDATA_SETTER(setFdsCountry, const QString &, m_fdsCountry, fdsCountryChanged)
FRAMESDATA_SETTER(setFdsTemple, const QString &, m_fdsTemple, fdsTempleChanged)
FRAMESDATA_SETTER(setFdsTempleDescription, const QString &, m_fdsTempleDescription, fdsTempleDescriptionChanged)
FRAMESDATA_SETTER(setFdsBridge, const QString &, m_fdsBridge, fdsBridgeChanged)
FRAMESDATA_SETTER(setFdsBridgeDescription, const QString &, m_fdsBridgeDescription, fdsBridgeDescriptionChanged)
FRAMESDATA_SETTER(setFdsLens, const QString &, m_fdsLens, fdsLensChanged)
FRAMESDATA_SETTER(setFdsLensDescription, const QString &, m_fdsLensDescription, fdsLensDescriptionChanged)
FRAMESDATA_SETTER(setFdsTrim, const QString &, m_fdsTrim, fdsTrimChanged)
FRAMESDATA_SETTER(setFdsTrimDescription, const QString &, m_fdsTrimDescription, fdsTrimDescriptionChanged)
FRAMESDATA_SETTER(setFdsClipSunglass, const QString &, m_fdsClipSunglass, fdsClipSunglassChanged)
FRAMESDATA_SETTER(setFdsClipSunglassDescription, const QString &, m_fdsClipSunglassDescription, fdsClipSunglassDescriptionChanged)
FRAMESDATA_SETTER(setFdsSideshields, const QString &, m_fdsSideshields, fdsSideshieldsChanged)
FRAMESDATA_SETTER(setFdsSideshieldsDescription, const QString &, m_fdsSideshieldsDescription, fdsSideshieldsDescriptionChanged)
FRAMESDATA_SETTER(setFdsEdgeType, const QString &, m_fdsEdgeType, fdsEdgeTypeChanged)
FRAMESDATA_SETTER(setFdsCaseType, const QString &, m_fdsCaseType, fdsCaseTypeChanged)
FRAMESDATA_SETTER(setFdsCaseDescription, const QString &, m_fdsCaseDescription, fdsCaseDescriptionChanged)
FRAMESDATA_SETTER(setFdsHinge, const QString &, m_fdsHinge, fdsHingeChanged)
FRAMESDATA_SETTER(setFdsRim, const QString &, m_fdsRim, fdsRimChanged)
FRAMESDATA_SETTER(setFdsFrameShape, const QString &, m_fdsFrameShape, fdsFrameShapeChanged)
FRAMESDATA_SETTER(setFdsShapeDescription, const QString &, m_fdsShapeDescription, fdsShapeDescriptionChanged)
FRAMESDATA_SETTER(setFdsMonthIntro, const QString &, m_fdsMonthIntro, fdsMonthIntroChanged)
FRAMESDATA_SETTER(setFdsYearIntro, const QString &, m_fdsYearIntro, fdsYearIntroChanged)
FRAMESDATA_SETTER(setFdsFeatures, const QString &, m_fdsFeatures, fdsFeaturesChanged)
FRAMESDATA_SETTER(setFdsFramePDID, const QString &, m_fdsFramePDID, fdsFramePDIDChanged)
FRAMESDATA_SETTER(setFdsFramesPD, const QString &, m_fdsFramesPD, fdsFramesPDChanged)
FRAMESDATA_SETTER(setFdsFramesPDDescription, const QString &, m_fdsFramesPDDescription, fdsFramesPDDescriptionChanged)
FRAMESDATA_SETTER(setFdsLensVision, const QString &, m_fdsLensVision, fdsLensVisionChanged)
FRAMESDATA_SETTER(setFdsLensVisionDescription, const QString &, m_fdsLensVisionDescription, fdsLensVisionDescriptionChanged)
FRAMESDATA_SETTER(setFdsRX, const QString &, m_fdsRX, fdsRXChanged)
FRAMESDATA_SETTER(setFdsRXDescription, const QString &, m_fdsRXDescription, fdsRXDescriptionChanged)
FRAMESDATA_SETTER(setFdsWarranty, const QString &, m_fdsWarranty, fdsWarrantyChanged)
FRAMESDATA_SETTER(setFdsWarrantyDescription, const QString &, m_fdsWarrantyDescription, fdsWarrantyDescriptionChanged)
FRAMESDATA_SETTER(setFdsStyleNew, const QString &, m_fdsStyleNew, fdsStyleNewChanged)
FRAMESDATA_SETTER(setFdsBestSeller, const QString &, m_fdsBestSeller, fdsBestSellerChanged)
FRAMESDATA_SETTER(setFdsMarket, const QString &, m_fdsMarket, fdsMarketChanged)
FRAMESDATA_SETTER(setFdsFrameType, const QString &, m_fdsFrameType, fdsFrameTypeChanged)
FRAMESDATA_SETTER(setFdcStyleFramesMasterID, const QString &, m_fdcStyleFramesMasterID, fdcStyleFramesMasterIDChanged)
FRAMESDATA_SETTER(setFdcConfigurationFramesMasterID, const QString &, m_fdcConfigurationFramesMasterID, fdcConfigurationFramesMasterIDChanged)
FRAMESDATA_SETTER(setFdcConfigurationFPC, const QString &, m_fdcConfigurationFPC, fdcConfigurationFPCChanged)
FRAMESDATA_SETTER(setFdcUPC, const QString &, m_fdcUPC, fdcUPCChanged)
FRAMESDATA_SETTER(setFdcSKU, const QString &, m_fdcSKU, fdcSKUChanged)
FRAMESDATA_SETTER(setFdcFrameColorGroup, const QString &, m_fdcFrameColorGroup, fdcFrameColorGroupChanged)
FRAMESDATA_SETTER(setFdcFrameColor, const QString &, m_fdcFrameColor, fdcFrameColorChanged)
FRAMESDATA_SETTER(setFdcFrameColorCode, const QString &, m_fdcFrameColorCode, fdcFrameColorCodeChanged)
FRAMESDATA_SETTER(setFdcLensColor, const QString &, m_fdcLensColor, fdcLensColorChanged)
FRAMESDATA_SETTER(setFdcLensColorCode, const QString &, m_fdcLensColorCode, fdcLensColorCodeChanged)
FRAMESDATA_SETTER(setFdcEyeSize, const QString &, m_fdcEyeSize, fdcEyeSizeChanged)
FRAMESDATA_SETTER(setFdcA, const QString &, m_fdcA, fdcAChanged)
FRAMESDATA_SETTER(setFdcB, const QString &, m_fdcB, fdcBChanged)
FRAMESDATA_SETTER(setFdcED, const QString &, m_fdcED, fdcEDChanged)
FRAMESDATA_SETTER(setFdcEDAngle, const QString &, m_fdcEDAngle, fdcEDAngleChanged)
FRAMESDATA_SETTER(setFdcTempleLength, const QString &, m_fdcTempleLength, fdcTempleLengthChanged)
FRAMESDATA_SETTER(setFdcBridgeSize, const QString &, m_fdcBridgeSize, fdcBridgeSizeChanged)
FRAMESDATA_SETTER(setFdcDBL, const QString &, m_fdcDBL, fdcDBLChanged)
FRAMESDATA_SETTER(setFdcSTS, const QString &, m_fdcSTS, fdcSTSChanged)
FRAMESDATA_SETTER(setFdcCircumference, const QString &, m_fdcCircumference, fdcCircumferenceChanged)
FRAMESDATA_SETTER(setFdcZTilt, const QString &, m_fdcZTilt, fdcZTiltChanged)
FRAMESDATA_SETTER(setFdcFCRV, const QString &, m_fdcFCRV, fdcFCRVChanged)
FRAMESDATA_SETTER(setFdcChangedPrice, const QString &, m_fdcChangedPrice, fdcChangedPriceChanged)
FRAMESDATA_SETTER(setFdcNewPrice, const QString &, m_fdcNewPrice, fdcNewPriceChanged)
FRAMESDATA_SETTER(setFdcCompletePrice, const QString &, m_fdcCompletePrice, fdcCompletePriceChanged)
FRAMESDATA_SETTER(setFdcFrontPrice, const QString &, m_fdcFrontPrice, fdcFrontPriceChanged)
FRAMESDATA_SETTER(setFdcTemplesPrice, const QString &, m_fdcTemplesPrice, fdcTemplesPriceChanged)
FRAMESDATA_SETTER(setFdcHalfTemplesPrice, const QString &, m_fdcHalfTemplesPrice, fdcHalfTemplesPriceChanged)
FRAMESDATA_SETTER(setFdcPriceDescription, const QString &, m_fdcPriceDescription, fdcPriceDescriptionChanged)
FRAMESDATA_SETTER(setFdcPriceLastModifiedOn, const QString &, m_fdcPriceLastModifiedOn, fdcPriceLastModifiedOnChanged)
FRAMESDATA_SETTER(setFdcConfigurationImageName, const QString &, m_fdcConfigurationImageName, fdcConfigurationImageNameChanged)
FRAMESDATA_SETTER(setFdcConfigurationLastModifiedOn, const QString &, m_fdcConfigurationLastModifiedOn, fdcConfigurationLastModifiedOnChanged)
FRAMESDATA_SETTER(setFdcConfigurationCreatedOn, const QString &, m_fdcConfigurationCreatedOn, fdcConfigurationCreatedOnChanged)
FRAMESDATA_SETTER(setFdcConfigurationStatus, const QString &, m_fdcConfigurationStatus, fdcConfigurationStatusChanged)
FRAMESDATA_SETTER(setFdcConfigurationDefault, const QString &, m_fdcConfigurationDefault, fdcConfigurationDefaultChanged)
FRAMESDATA_SETTER(setFdcMarket, const QString &, m_fdcMarket, fdcMarketChanged)
FRAMESDATA_SETTER(setFdcCurrency, const QString &, m_fdcCurrency, fdcCurrencyChanged)
#undef FRAMESDATA_SETTER
