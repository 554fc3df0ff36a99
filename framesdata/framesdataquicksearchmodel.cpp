/*
 * Turns a quick search reply into rows, one for each style found. requestUrl() puts the search
 * text and ticket into the address, and rowsOf() walks the array that comes back. The style id
 * serves twice in a row: as text in sku and as the key for both picture addresses.
 */
#include "framesdata/framesdataquicksearchmodel.h"

#include "framesdata/framesdataapi.h"

#include <QJsonArray>
#include <QJsonObject>

FramesDataQuickSearchModel::FramesDataQuickSearchModel(QObject *parent)
    : FramesDataListModel({"sku", "manufacturer", "brand", "category", "title", "fdstatus", "fdnew", "fdmarket", "image",
                           "imagesmall"},
                          "FramesDataQuickSearchModel", QStringLiteral("QuickSearch"), parent)
{
}

QUrl FramesDataQuickSearchModel::requestUrl(const QString &text, const QString &ticket) const
{
    // The ticket goes first here, unlike in the call FramesDataProductsModel makes for its own
    // address.
    return FramesDataApi::quickSearchUrl(ticket, text);
}

QVector<FramesDataListModel::Row> FramesDataQuickSearchModel::rowsOf(const QJsonValue &envelope, const QString &ticket) const
{
    using FramesDataApi::text;
    QVector<Row> rows;
    // An envelope that is not an array gives no rows. An element that is not an object is read as
    // an empty one and still adds a row.
    for (const QJsonValue &v : envelope.toArray()) {
        const QJsonObject e = v.toObject();
        const qint64 id = FramesDataApi::id(e, QStringLiteral("StyleFramesMasterID"));
        rows.append({{"sku", QString::number(id)},
                     {"manufacturer", text(e, QStringLiteral("ManufacturerName"))},
                     {"brand", text(e, QStringLiteral("BrandName"))},
                     {"category", text(e, QStringLiteral("CollectionName"))},
                     {"title", text(e, QStringLiteral("StyleName"))},
                     {"fdstatus", text(e, QStringLiteral("StyleStatus"))},
                     {"fdnew", text(e, QStringLiteral("StyleNew"))},
                     {"fdmarket", text(e, QStringLiteral("Market"))},
                     {"image", FramesDataApi::imageByStyle(ticket, QStringLiteral("XL"), id)},
                     {"imagesmall", FramesDataApi::imageByStyle(ticket, QStringLiteral("Thumb"), id)}});
    }
    return rows;
}
