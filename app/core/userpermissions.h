/*
 * Publishes a set of per-section values as Qt properties, so that bindings and connected slots
 * follow each change. One macro writes the getters and setters, while the signals and fields are
 * written out by hand; property, accessors, signal and field are tied together by name alone. A
 * setter stores the value before it emits, so a slot that reads the property back sees the new
 * one. Nothing here loads, checks or interprets the values.
 */
#pragma once
// The user's permission levels by section. The access tests read the
// settings store instead; this record is published for the interface.

#include <QObject>
#include <QString>
#include <QVariantList>

class UserPermissions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString locations READ locations WRITE setLocations NOTIFY locationsChanged)
    Q_PROPERTY(QVariantList location_filters READ location_filters WRITE setLocation_filters NOTIFY location_filtersChanged)
    Q_PROPERTY(QString products READ products WRITE setProducts NOTIFY productsChanged)
    Q_PROPERTY(QString tags READ tags WRITE setTags NOTIFY tagsChanged)
    Q_PROPERTY(QString goodsin READ goodsin WRITE setGoodsin NOTIFY goodsinChanged)
    Q_PROPERTY(QString goodsout READ goodsout WRITE setGoodsout NOTIFY goodsoutChanged)
    Q_PROPERTY(QString planograms READ planograms WRITE setPlanograms NOTIFY planogramsChanged)
    Q_PROPERTY(QString stockchecks READ stockchecks WRITE setStockchecks NOTIFY stockchecksChanged)
    Q_PROPERTY(QString reports READ reports WRITE setReports NOTIFY reportsChanged)
    Q_PROPERTY(QString templates READ templates WRITE setTemplates NOTIFY templatesChanged)
    Q_PROPERTY(QString campaigns READ campaigns WRITE setCampaigns NOTIFY campaignsChanged)
    Q_PROPERTY(QString displaymode READ displaymode WRITE setDisplaymode NOTIFY displaymodeChanged)

public:
    explicit UserPermissions(QObject *parent = nullptr) : QObject(parent) {}

// Token pasting builds the names: RAVEL_PERMISSION(tags, Tags, QString) gives tags(), setTags(),
// the use of m_tags and the emit of tagsChanged(). A new entry therefore also needs its
// Q_PROPERTY, signal and field under matching names. Setting an equal value returns before the
// emit, which keeps two properties bound to each other from signalling in a loop.
#define RAVEL_PERMISSION(name, Name, Type)                   \
    Type name() const { return m_##name; }                  \
    void set##Name(const Type &value)                        \
    {                                                        \
        if (m_##name == value)                               \
            return;                                          \
        m_##name = value;                                    \
        emit name##Changed(value);                           \
    }
    RAVEL_PERMISSION(locations, Locations, QString)
    RAVEL_PERMISSION(location_filters, Location_filters, QVariantList)
    RAVEL_PERMISSION(products, Products, QString)
    RAVEL_PERMISSION(tags, Tags, QString)
    RAVEL_PERMISSION(goodsin, Goodsin, QString)
    RAVEL_PERMISSION(goodsout, Goodsout, QString)
    RAVEL_PERMISSION(planograms, Planograms, QString)
    RAVEL_PERMISSION(stockchecks, Stockchecks, QString)
    RAVEL_PERMISSION(reports, Reports, QString)
    RAVEL_PERMISSION(templates, Templates, QString)
    RAVEL_PERMISSION(campaigns, Campaigns, QString)
    RAVEL_PERMISSION(displaymode, Displaymode, QString)
#undef RAVEL_PERMISSION

signals:
    void locationsChanged(QString value);
    void location_filtersChanged(QVariantList value);
    void productsChanged(QString value);
    void tagsChanged(QString value);
    void goodsinChanged(QString value);
    void goodsoutChanged(QString value);
    void planogramsChanged(QString value);
    void stockchecksChanged(QString value);
    void reportsChanged(QString value);
    void templatesChanged(QString value);
    void campaignsChanged(QString value);
    void displaymodeChanged(QString value);

private:
    // The strings start null, which QString counts as equal to empty: setting "" on a fresh object
    // emits nothing.
    QString m_locations;
    // The setter compares this list element by element, so an equal copy does not count as a
    // change.
    QVariantList m_location_filters;
    QString m_products;
    QString m_tags;
    QString m_goodsin;
    QString m_goodsout;
    QString m_planograms;
    QString m_stockchecks;
    QString m_reports;
    QString m_templates;
    QString m_campaigns;
    QString m_displaymode;
};
