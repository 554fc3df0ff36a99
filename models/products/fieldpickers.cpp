#include "fieldpickers.h"
#include "app/core/settingsstore.h"

#include "app/ravelhelper.h"

#include <QDebug>
#include <QSqlQuery>

FieldPickerBase::FieldPickerBase(const char *className, QObject *parent)
    : QAbstractTableModel(parent)
    , m_className(className)
{
    m_roles.insert(Qt::UserRole + 1, "field");
    m_roles.insert(Qt::UserRole + 2, "title");
}

int FieldPickerBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int FieldPickerBase::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

QVariant FieldPickerBase::data(const QModelIndex &index, int role) const
{
    qDebug() << QStringLiteral("%1::data index: ").arg(QLatin1String(m_className)) << index.row() << " role: " << role;
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || !m_roles.contains(role))
        return QVariant();
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.value(role)));
}

QHash<int, QByteArray> FieldPickerBase::roleNames() const
{
    return m_roles;
}

int FieldPickerBase::indexOf(QString field)
{
    if (m_logIndexOf)
        qDebug() << QStringLiteral("%1::indexOf(%2)").arg(QLatin1String(m_className), field);
    int found = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).value(QStringLiteral("field")).toString() == field) {
            found = i;
            break;
        }
    }
    if (m_logIndexOf)
        qDebug() << QStringLiteral("%1::index was: ").arg(QLatin1String(m_className)) << found;
    return found;
}

QString FieldPickerBase::getField(int index)
{
    if (index < 0 || index >= m_rows.size())
        return QString();
    return m_rows.at(index).value(QStringLiteral("field")).toString();
}

void FieldPickerBase::setExclude(QStringList exclude)
{
    if (m_exclude == exclude)
        return;
    m_exclude = exclude;
    emit excludeChanged(m_exclude);
    reset();
}

void FieldPickerBase::append(const QString &field, const QString &title)
{
    if (m_exclude.contains(field))
        return;
    m_rows << QVariantMap{{QStringLiteral("field"), field}, {QStringLiteral("title"), title}};
}

void FieldPickerBase::appendCustomFields(const QString &statement)
{
    QSqlQuery q;
    if (!q.exec(statement))
        return;
    while (q.next())
        append(QStringLiteral("customfield:%1").arg(q.value(QStringLiteral("productfield_id")).toLongLong()),
               q.value(QStringLiteral("title")).toString());
}

const QStringList &FieldPickerBase::catalogueKeys()
{
    static const QStringList keys{
        "fdsManufacturerName", "fdsBrandName", "fdsCollectionName", "fdsStyleName", "fdsStyleStatus",
        "fdsStyleCreatedOn", "fdsStyleDiscontinuedOn", "fdsStyleLastModifiedOn", "fdsProductGroup", "fdsAge",
        "fdsGender", "fdsMaterial", "fdsMaterialDescription", "fdsPreciousMetal", "fdsPreciousMetalDescription",
        "fdsCountry", "fdsTemple", "fdsTempleDescription", "fdsBridge", "fdsBridgeDescription", "fdsLens",
        "fdsLensDescription", "fdsTrim", "fdsTrimDescription", "fdsClipSunglass", "fdsClipSunglassDescription",
        "fdsSideshields", "fdsSideshieldsDescription", "fdsEdgeType", "fdsCaseType", "fdsCaseDescription",
        "fdsHinge", "fdsRim", "fdsFrameShape", "fdsShapeDescription", "fdsMonthIntro", "fdsYearIntro",
        "fdsFeatures", "fdsFramesPD", "fdsFramesPDDescription", "fdsLensVision", "fdsLensVisionDescription",
        "fdsRX", "fdsRXDescription", "fdsWarranty", "fdsWarrantyDescription", "fdsStyleNew", "fdsBestSeller",
        "fdsMarket", "fdsFrameType", "fdcConfigurationFPC", "fdcUPC", "fdcSKU", "fdcFrameColorGroup",
        "fdcFrameColor", "fdcFrameColorCode", "fdcLensColor", "fdcLensColorCode", "fdcEyeSize", "fdcA", "fdcB",
        "fdcED", "fdcEDAngle", "fdcTempleLength", "fdcBridgeSize", "fdcDBL", "fdcSTS", "fdcCircumference",
        "fdcZTilt", "fdcFCRV", "fdcChangedPrice", "fdcNewPrice", "fdcCompletePrice", "fdcFrontPrice",
        "fdcTemplesPrice", "fdcHalfTemplesPrice", "fdcPriceDescription", "fdcPriceLastModifiedOn",
        "fdcConfigurationImageName", "fdcConfigurationLastModifiedOn", "fdcConfigurationCreatedOn",
        "fdcConfigurationStatus", "fdcConfigurationDefault", "fdcMarket", "fdcCurrency"};
    return keys;
}

QString FieldPickerBase::catalogueTitle(const QString &key)
{
    const QString name = key.mid(3);
    QStringList words;
    QString word;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        bool split = false;
        if (i > 0 && c.isUpper()) {
            const QChar prev = name.at(i - 1);
            const bool nextLower = i + 1 < name.size() && name.at(i + 1).isLower();
            split = prev.isLower() || (prev.isUpper() && nextLower);
        }
        if (split && !word.isEmpty()) {
            words << word;
            word.clear();
        }
        word += c;
    }
    if (!word.isEmpty())
        words << word;
    return words.join(QLatin1Char(' '));
}

ProductFieldsModel::ProductFieldsModel(QObject *parent)
    : FieldPickerBase("ProductFieldsModel", parent)
{
    reset();
}

void ProductFieldsModel::reset()
{
    beginResetModel();
    m_rows.clear();
    static const char *base[] = {"gtin", "sku", "title", "description", "category", "brand", "manufacturer",
                                 "manufacturer_partno", "image", "colour1", "colour2", "price"};
    for (const char *key : base)
        append(QLatin1String(key), RavelHelper::fieldTitle(QLatin1String(key)));
    QSqlQuery groups;
    if (groups.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
        while (groups.next())
            append(QStringLiteral("productpricegroup:%1").arg(groups.value(QStringLiteral("productpricegroup_id")).toLongLong()),
                   QStringLiteral("%1 (%2)").arg(groups.value(QStringLiteral("title")).toString(),
                                                 groups.value(QStringLiteral("currency_code")).toString()));
    }
    appendCustomFields(QStringLiteral("SELECT * FROM productfields WHERE status=0"));
    if (SettingsStore::read(QStringLiteral("framesdata/showframesdata")).toBool()) {
        for (const QString &key : catalogueKeys())
            append(key, QStringLiteral("Frames Data: ") + catalogueTitle(key));
    }
    endResetModel();
}

ProductImageFieldsModel::ProductImageFieldsModel(QObject *parent)
    : FieldPickerBase("ProductImageFieldsModel", parent)
{
    m_logIndexOf = true;
    reset();
}

void ProductImageFieldsModel::reset()
{
    beginResetModel();
    m_rows.clear();
    append(QStringLiteral("image"), QStringLiteral("Main Image"));
    appendCustomFields(QStringLiteral("SELECT * FROM productfields WHERE status=0 AND type='image'"));
    endResetModel();
}

ProductVideoFieldsModel::ProductVideoFieldsModel(QObject *parent)
    : FieldPickerBase("ProductVideoFieldsModel", parent)
{
    m_logIndexOf = true;
    reset();
}

void ProductVideoFieldsModel::reset()
{
    beginResetModel();
    m_rows.clear();
    appendCustomFields(QStringLiteral("SELECT * FROM productfields WHERE status=0 AND type='video'"));
    endResetModel();
}
