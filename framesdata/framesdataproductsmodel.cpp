/*
 * Turns the reply about one catalogue style into rows, one for each of its configurations.
 * requestUrl() builds the request address from the search text and the ticket, and rowsOf()
 * converts the parsed reply. Fields that belong to the style are repeated on each row, while the
 * others come from the configuration. getPrice() later reads a row's price text back as a number,
 * using the same conversion that rowsOf() applies before formatting it.
 */
#include "framesdata/framesdataproductsmodel.h"

#include "app/ravelhelper.h"
#include "framesdata/framesdataapi.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// Reads with the C locale, so "129.50" gives 129.5 whatever the user's regional settings are.
// Empty or unreadable text gives 0.0, which callers cannot tell from a real price of zero.
double amount(const QString &text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? v : 0.0;
}

} // namespace

// These role names are the keys that rowsOf() fills, so a role added or renamed here needs the
// same change there.
FramesDataProductsModel::FramesDataProductsModel(QObject *parent)
    : FramesDataListModel({"sku", "manufacturer", "brand", "category", "title", "fdstatus", "fdnew", "fdmarket", "image",
                           "imagesmall", "gtin", "colour1", "colour2", "price", "formattedprice"},
                          "FramesDataProductsModel", QStringLiteral("StyleConfigurations"), parent)
{
}

double FramesDataProductsModel::getPrice(int row)
{
    const QString price = rowValue(row, QStringLiteral("price"));
    qDebug().noquote() << "getPrice(" << row << ", price) => " << price;
    return amount(price);
}

QUrl FramesDataProductsModel::requestUrl(const QString &text, const QString &ticket) const
{
    return FramesDataApi::styleConfigurationsByStyleUrl(text, ticket);
}

QVector<FramesDataListModel::Row> FramesDataProductsModel::rowsOf(const QJsonValue &envelope, const QString &ticket) const
{
    using FramesDataApi::text;
    // An envelope that is not an object, or that has no Configurations array, ends up as an empty
    // list rather than an error.
    const QJsonObject s = envelope.toObject();
    const QJsonArray configurations = s.value(QLatin1String("Configurations")).toArray();
    qDebug().noquote() << "FRPRODUCTS: " << QString::fromUtf8(QJsonDocument(configurations).toJson(QJsonDocument::Compact));
    QVector<Row> rows;
    for (const QJsonValue &v : configurations) {
        const QJsonObject c = v.toObject();
        const QString fpc = text(c, QStringLiteral("ConfigurationFPC"));
        // Preferred for colour1; when it is empty, FrameColorGroup is used instead.
        const QString frameColour = text(c, QStringLiteral("FrameColor"));
        // The unformatted text goes into the price role because getPrice() has to parse it again.
        const QString price = text(c, QStringLiteral("CompletePrice"));
        // Looked up per configuration, since each one names its own currency.
        const QLocale locale(RavelHelper::currencyLocale(text(c, QStringLiteral("Currency"))).toString());
        rows.append({{"sku", text(c, QStringLiteral("SKU"))},
                     {"manufacturer", text(s, QStringLiteral("ManufacturerName"))},
                     {"brand", text(s, QStringLiteral("BrandName"))},
                     {"category", text(s, QStringLiteral("CollectionName"))},
                     {"title", text(s, QStringLiteral("StyleName"))},
                     {"fdstatus", text(c, QStringLiteral("StyleStatus"))},
                     {"fdnew", text(c, QStringLiteral("StyleNew"))},
                     {"fdmarket", text(c, QStringLiteral("Market"))},
                     {"image", FramesDataApi::imageByConfiguration(ticket, QStringLiteral("XL"), fpc)},
                     {"imagesmall", FramesDataApi::imageByConfiguration(ticket, QStringLiteral("Thumb"), fpc)},
                     {"gtin", text(c, QStringLiteral("UPC"))},
                     {"colour1", frameColour.isEmpty() ? text(c, QStringLiteral("FrameColorGroup")) : frameColour},
                     {"colour2", text(c, QStringLiteral("LensColor"))},
                     {"price", price},
                     {"formattedprice", RavelHelper::currencyText(amount(price), locale)}});
    }
    return rows;
}
