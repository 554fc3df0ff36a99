/*
 * Builds the list of product fields that can be shown, each with an on/off flag, and derives from
 * it the list of fields that are switched on. load() combines fixed fields with price groups and
 * custom fields from the database, taking each flag from the settings store or a default. toggle()
 * flips one flag, stores it and announces the changed row. Both finish with updateListRoleNames(),
 * which keeps listRoleNames in step with the rows and flags.
 */
#include "productlistsettings.h"
#include "app/core/settingsstore.h"

#include "app/core/database.h"

#include <QDebug>
#include <QSqlQuery>

ProductListSettings::ProductListSettings(QObject *parent)
    : QAbstractTableModel(parent)
    , m_sortRole("created")
{
    load();
}

// The table is flat, so a valid parent has no children.
int ProductListSettings::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ProductListSettings::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QHash<int, QByteArray> ProductListSettings::roleNames() const
{
    return {{Qt::UserRole + 1, "title"}, {Qt::UserRole + 2, "field"}, {Qt::UserRole + 3, "value"}};
}

// The column is ignored: a row gives the same answer in each of them. Only the three custom roles
// return anything, so Qt::DisplayRole yields an empty value.
QVariant ProductListSettings::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const QVariantMap &row = m_rows.at(index.row());
    switch (role) {
    case Qt::UserRole + 1:
        return row.value(QStringLiteral("title"));
    case Qt::UserRole + 2:
        return row.value(QStringLiteral("field"));
    case Qt::UserRole + 3:
        return m_flags.value(row.value(QStringLiteral("field")).toString(), false);
    default:
        return QVariant();
    }
}

// The map holds field and title but not the flag; use value() for that. A bad index gives an empty
// map.
QVariantMap ProductListSettings::get(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return QVariantMap();
    return m_rows.at(index);
}

// A field with no flag counts as shown here, whereas data() and toggle() take a missing flag as
// off.
bool ProductListSettings::value(const QString &field) const
{
    return m_flags.value(field, true);
}

void ProductListSettings::load()
{
    qDebug() << "ProductListSettings::load()";
    beginResetModel();
    m_rows.clear();
    SettingsStore settings;
    // Going through the setters means that a value differing from the current member is signalled
    // and also written to the store; an equal one does neither.
    setShowFieldnames(settings.value(QStringLiteral("productlistsettings/showFieldnames")).toBool());
    setShowEmpty(settings.value(QStringLiteral("productlistsettings/showEmpty")).toBool());

    // Appends a row and sets its flag; a stored choice wins over byDefault. The order of the calls
    // is the order of the rows and of listRoleNames.
    auto add = [this, &settings](const QString &field, const QString &title, bool byDefault) {
        m_rows.append(QVariantMap{{QStringLiteral("field"), field}, {QStringLiteral("title"), title}});
        const QString key = QStringLiteral("productlist/") + field;
        m_flags.insert(field, settings.contains(key) ? settings.value(key).toBool() : byDefault);
    };
    add("gtin", "GTIN", true);
    add("sku", "SKU", true);
    add("title", "Title", true);
    add("description", "Description", true);
    add("category", "Category", true);
    add("brand", "Brand", true);
    add("manufacturer", "Manufacturer", true);
    add("manufacturer_partno", "Part No.", true);
    add("colour1", "Colour 1", true);
    add("colour2", "Colour 2", true);
    add("price", "Cost Price", true);

    QSqlDatabase db = Database::connection();
    // With the database closed or a query failing, the list still holds the fixed fields.
    if (db.isOpen()) {
        QSqlQuery groups(db);
        if (groups.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
            while (groups.next()) {
                // A group with id 3, title Retail and currency EUR becomes field pricegroup3 with
                // the title "Retail (EUR)", and its flag is stored under productlist/pricegroup3.
                add(QStringLiteral("pricegroup%1").arg(groups.value(QStringLiteral("productpricegroup_id")).toInt()),
                    QStringLiteral("%1 (%2)").arg(groups.value(QStringLiteral("title")).toString(),
                                                  groups.value(QStringLiteral("currency_code")).toString()),
                    true);
            }
        }
        QSqlQuery fields(db);
        if (fields.exec(QStringLiteral("SELECT * FROM productfields WHERE status=0"))) {
            while (fields.next()) {
                // Custom fields start switched off, unlike the others, until a stored flag says
                // otherwise.
                add(QStringLiteral("productfield%1").arg(fields.value(QStringLiteral("productfield_id")).toInt()),
                    fields.value(QStringLiteral("title")).toString(), false);
            }
        }
    }

    add("created", "Created Date", true);
    add("createdby", "Created By", true);
    add("modified", "Last Modified Date", true);
    add("modifiedby", "Last Modified By", true);
    endResetModel();
    updateListRoleNames();
}

// An index out of range changes no flag and writes nothing; the derived list is still rebuilt.
void ProductListSettings::toggle(int idx)
{
    qDebug() << QStringLiteral("ProductListSettings::toggle(%1)").arg(idx);
    if (idx >= 0 && idx < m_rows.size()) {
        const QString field = m_rows.at(idx).value(QStringLiteral("field")).toString();
        const bool flag = !m_flags.value(field, false);
        // The flag is set before dataChanged goes out, so a view that reads the row again gets the
        // new state.
        m_flags.insert(field, flag);
        const QString key = QStringLiteral("productlist/") + field;
        SettingsStore::write(key, flag);
        qDebug() << "Setting " << key << " to " << (flag ? 1 : 0);
        emit dataChanged(index(idx, 0), index(idx, columnCount() - 1));
    }
    updateListRoleNames();
}

// Collects field and title of the rows whose flag is on, in row order. A row without a flag gets
// one set to off. setListRoleNames() signals only if the result differs from the previous list.
void ProductListSettings::updateListRoleNames()
{
    QVariantList list;
    for (const QVariantMap &row : qAsConst(m_rows)) {
        const QString field = row.value(QStringLiteral("field")).toString();
        if (!m_flags.contains(field))
            m_flags.insert(field, false);
        if (m_flags.value(field))
            list.append(QVariantMap{{QStringLiteral("field"), field}, {QStringLiteral("title"), row.value(QStringLiteral("title"))}});
    }
    setListRoleNames(list);
}

// Sort role, sort order and planogram state are kept in memory only; their setters do not write to
// the store.
void ProductListSettings::setSortRole(const QByteArray &sortRole)
{
    if (m_sortRole == sortRole)
        return;
    m_sortRole = sortRole;
    emit sortRoleChanged(sortRole);
}

void ProductListSettings::setSortOrder(Qt::SortOrder sortOrder)
{
    if (m_sortOrder == sortOrder)
        return;
    m_sortOrder = sortOrder;
    emit sortOrderChanged(sortOrder);
}

void ProductListSettings::setPlanogramExpanded(bool planogramExpanded)
{
    if (m_planogramExpanded == planogramExpanded)
        return;
    m_planogramExpanded = planogramExpanded;
    emit planogramExpandedChanged(planogramExpanded);
}

// The equality check avoids a needless signal and a needless write.
void ProductListSettings::setShowFieldnames(bool showFieldnames)
{
    if (m_showFieldnames == showFieldnames)
        return;
    m_showFieldnames = showFieldnames;
    emit showFieldnamesChanged(showFieldnames);
    SettingsStore::write(QStringLiteral("productlistsettings/showFieldnames"), showFieldnames);
}

void ProductListSettings::setShowEmpty(bool showEmpty)
{
    if (m_showEmpty == showEmpty)
        return;
    m_showEmpty = showEmpty;
    emit showEmptyChanged(showEmpty);
    SettingsStore::write(QStringLiteral("productlistsettings/showEmpty"), showEmpty);
}

void ProductListSettings::setListRoleNames(const QVariantList &listRoleNames)
{
    if (m_listRoleNames == listRoleNames)
        return;
    m_listRoleNames = listRoleNames;
    emit listRoleNamesChanged(listRoleNames);
}
