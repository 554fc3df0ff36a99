/*
 * Turns product criteria into one map and its JSON text, counts the products that match, and
 * builds SQL conditions that limit other queries to the same products, locations, stock or
 * devices. Control meets in rebuildFilter: criteria setters, the add and remove methods and
 * parseJson change members first and then call it to derive everything else. load and loadCampaign
 * feed stored JSON to parseJson, and save writes the derived text back. A list of active filters
 * mirrors the criteria under text ids that removeFilter understands. The report variant keeps its
 * own location and titles and runs no count.
 */
#include "productfiltermodel.h"
#include "app/core/sessionstate.h"
#include "app/core/settingsstore.h"

#include "app/core/database.h"
#include "app/ravelhelper.h"
#include "productsql.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Shown while no saved filter is loaded: the constructor starts with it, and setFilter_id puts it
// back when the id changes to 0.
const QString kNoFilterTitle = QStringLiteral(" - No Filter Currently Loaded - ");
// Stands for a kind of id without criteria; rebuildFilter gives it to the category, brand and
// manufacturer titles when their tables are empty.
const QString kAny = QStringLiteral(" - Any - ");
const QString kNone = QStringLiteral(" - None - ");
const QString kAllLocations = QStringLiteral("All Locations");
// Must equal the beginning of the statement that RavelHelper::productFilterQuery returns.
// rebuildFilter replaces exactly this many characters at the front with its counting SELECT, and
// productMatchesFilter compares the whole statement with it to choose between WHERE and AND. If
// the helper's SELECT changes and this text does not, the count statement is cut in the wrong
// place.
const QString kBareStatement = QStringLiteral("SELECT product_id FROM products");

// Country, County and City name an address and mean the locations that share that part of it;
// Location and StoreGroup name their own row. None covers an empty text as well as an unknown
// prefix.
enum class ScopeKind { None, Country, County, City, Location, StoreGroup };

struct Scope
{
    ScopeKind kind = ScopeKind::None;
    // An address id for the three address kinds, otherwise a location id or a store group id.
    qlonglong id = 0;
};

// Splits a scope text into its kind and id: "groupcounty:12" gives County and 12, and "location:4"
// gives Location and 4. A text without a known prefix gives None and 0.
Scope parseScope(const QString &text)
{
    // No prefix here is the beginning of another one, so their order does not matter. A new prefix
    // that begins like a longer one would have to come after it, because the first hit ends the
    // search.
    static const QList<QPair<QString, ScopeKind>> prefixes{
        {QStringLiteral("groupcountry:"), ScopeKind::Country},
        {QStringLiteral("groupcounty:"), ScopeKind::County},
        {QStringLiteral("groupcity:"), ScopeKind::City},
        {QStringLiteral("location:"), ScopeKind::Location},
        {QStringLiteral("storegroup:"), ScopeKind::StoreGroup}};
    Scope scope;
    for (const auto &p : prefixes) {
        if (text.startsWith(p.first)) {
            scope.kind = p.second;
            scope.id = text.mid(p.first.size()).toLongLong(); // 0 when not a number
            break;
        }
    }
    return scope;
}

// A live location of the alias "l": "All Locations" holds these only, and
// so does every scope of the stock the locations hold (no one sells,
// counts or moves stock at a deleted location).
const QString kLiveLocation = QStringLiteral("l.status=0");

// Locations whose address shares the named address's country (and county,
// city), the deleted ones too when not `liveOnly`. IS compares NULLs as
// equal, so a blank county or city still matches its own address.
QString groupLocations(const Scope &scope, bool liveOnly = false)
{
    // The conditions build on each other: a city has to match in county and country too, so two
    // towns of the same name in different counties stay apart.
    QString match = QStringLiteral("a.country_code IS b.country_code");
    if (scope.kind == ScopeKind::County || scope.kind == ScopeKind::City)
        match += QStringLiteral(" AND a.county IS b.county");
    if (scope.kind == ScopeKind::City)
        match += QStringLiteral(" AND a.city IS b.city");
    if (liveOnly)
        match += QStringLiteral(" AND ") + kLiveLocation;
    // The outer arg() puts the marker %3 back in place of itself, so the returned text is still a
    // template; the caller fills in the column with one more arg(), such as l.location_id or
    // l.quantity_id. The test for a.address_id drops locations without an address row. Their
    // joined columns are all NULL, and under IS they would match a named address whose fields are
    // blank. An id without an address gives no rows at all.
    return QStringLiteral("SELECT %3 FROM locations AS l, (SELECT * FROM addresses WHERE address_id=%1) AS b "
                          "LEFT JOIN addresses AS a ON l.address_id=a.address_id WHERE a.address_id IS NOT NULL AND %2")
        .arg(QString::number(scope.id), match, QStringLiteral("%3"));
}

bool isGroup(const Scope &s)
{
    return s.kind == ScopeKind::Country || s.kind == ScopeKind::County || s.kind == ScopeKind::City;
}

// The location id from the settings as plain digits; a value that is not a number becomes "0".
// rebuildFilter writes it into the map as location_id when the in-stock criterion is on. parseJson
// does not read that key back, so a saved filter that is loaded elsewhere uses the location set
// there, not the one it was saved with.
QString settingsLocation()
{
    return QString::number(SettingsStore::read(QStringLiteral("location_id")).toInt());
}

// The blank and not-blank tests need no text and count as set by their type alone. Every other
// type counts only once there is text, so a chosen "contains" with nothing typed adds no
// condition.
bool textConditionSet(const QString &type, const QString &text)
{
    return type == QLatin1String("isnull") || type == QLatin1String("isnotnull") || !text.isEmpty();
}

// Rows of `table` for the ids, bound one by one.
QList<QPair<int, QString>> titlesFor(const QString &table, const QString &idColumn, const QString &idList)
{
    // Keeps the order of the given ids and drops repeats. When the ids 3, 0, 3, 9 remain after
    // filtering and only 3 has a row, titled Hats, the result is (3, Hats), (0, None), (9, 9). No
    // ids, or a statement that fails, give an empty list. Table and column names go into the
    // statement as text, so callers pass fixed names for them.
    QList<QPair<int, QString>> out;
    const QStringList ids = RavelHelper::filterIdList(idList).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (ids.isEmpty())
        return out;
    // One question mark per id, so three ids give IN (?,?,?); the loop after prepare() has to bind
    // exactly as many values, in the same order.
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT %1, title FROM %2 WHERE %1 IN (%3)").arg(idColumn, table, marks.join(QLatin1Char(','))));
    for (const QString &id : ids)
        q.addBindValue(id.toLongLong());
    if (!q.exec()) {
        ProductSql::logFailure(q);
        return out;
    }
    // The database may return rows in a different order from the list and gives one row for a
    // repeated id, so titles are collected by id first and then read out in the order of the list.
    QHash<int, QString> found;
    while (q.next())
        found.insert(q.value(0).toInt(), q.value(1).toString());
    // An id without a row stays a criterion: 0 is the products without one,
    // another id one whose row was deleted.
    QSet<int> seen;
    for (const QString &id : ids) {
        const int n = id.toInt();
        if (seen.contains(n))
            continue;
        seen.insert(n);
        const auto it = found.constFind(n);
        out << qMakePair(n, it != found.constEnd() ? it.value() : n == 0 ? QStringLiteral("None") : QString::number(n));
    }
    return out;
}

// QMap iterates by ascending key, so the same ids give the same text whatever order they were
// added in.
QStringList joinedKeys(const QMap<int, QString> &table)
{
    QStringList out;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        out << QString::number(it.key());
    return out;
}

} // namespace

// ---------------------------------------------------------------- active filters

ProductActiveFiltersModel::ProductActiveFiltersModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // The role names are also the keys of the entry maps: data() turns a role into its name and
    // looks that up. A name changed here has to change in addFilter too.
    m_roles.insert(Qt::UserRole + 1, "filter_id");
    m_roles.insert(Qt::UserRole + 2, "title");
}

int ProductActiveFiltersModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The list is flat, so an index that is a valid parent has no children; only the root reports
    // the entries.
    qDebug() << "ProductActiveFiltersModel::rowCount called: " << m_entries.size();
    return m_entries.size();
}

int ProductActiveFiltersModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    qDebug() << "ProductActiveFiltersModel::columnCount called: " << m_roles.size();
    return m_roles.size();
}

QVariant ProductActiveFiltersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size() || !m_roles.contains(role))
        return QVariant();
    return m_entries.at(index.row()).value(QString::fromLatin1(m_roles.value(role)));
}

QHash<int, QByteArray> ProductActiveFiltersModel::roleNames() const
{
    return m_roles;
}

// Searches from the end and returns -1 when the id is absent. addFilter and removeFilter both rely
// on it, and because addFilter takes out an old entry before it appends, an id occurs at most
// once.
int ProductActiveFiltersModel::lastIndexOf(const QVariant &id) const
{
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries.at(i).value(QStringLiteral("filter_id")) == id)
            return i;
    }
    return -1;
}

// Replaces an entry with the same id and moves it to the end: with A and B in the list, adding A
// again gives B, A. rebuildFilter can therefore add the entries of its set criteria on every run
// without piling up copies.
void ProductActiveFiltersModel::addFilter(QVariant activefilter_id, QVariant title)
{
    qDebug() << "ProductActiveFiltersModel::addFilter(" << activefilter_id << ", " << title << ")";
    // The call may remove one row and append another, so the whole change is announced as a single
    // reset; views do not see the state between the two.
    beginResetModel();
    const int at = lastIndexOf(activefilter_id);
    if (at >= 0)
        m_entries.removeAt(at);
    m_entries.append(QVariantMap{{QStringLiteral("filter_id"), activefilter_id}, {QStringLiteral("title"), title}});
    endResetModel();
    // Runs after endResetModel(), so a handler of totalfiltersChanged finds the list already in
    // its new state.
    setTotalfilters(m_entries.size());
}

void ProductActiveFiltersModel::removeFilter(QVariant activefilter_id)
{
    // An unknown id leaves the model alone and causes no reset. rebuildFilter depends on this,
    // since it asks for the search entry to be removed on every run without search text.
    const int at = lastIndexOf(activefilter_id);
    if (at < 0)
        return;
    beginResetModel();
    m_entries.removeAt(at);
    endResetModel();
    setTotalfilters(m_entries.size());
}

void ProductActiveFiltersModel::setTotalfilters(int totalfilters)
{
    if (m_totalfilters == totalfilters)
        return;
    m_totalfilters = totalfilters;
    emit totalfiltersChanged(m_totalfilters);
}

// ---------------------------------------------------------------- filter model

ProductFilterModel::ProductFilterModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_filter_id(0)
    , m_title(kNoFilterTitle)
    , m_categoriestitle(kAny)
    , m_brandstitle(kAny)
    , m_manufacturerstitle(kAny)
    , m_pricegroup(0)
    , m_instock(false)
    , m_instockany(false)
    , m_searchskutype(QStringLiteral("contains"))
    , m_searchgtintype(QStringLiteral("contains"))
    , m_searchtitletype(QStringLiteral("contains"))
    , m_searchfield(QStringLiteral("sku"))
    , m_searchfieldtype(QStringLiteral("contains"))
    , m_empty(true)
    , m_buttontitle(kNone)
    , m_storegroupdisplay(QStringLiteral("Total"))
    , m_matchingproducts(0)
    , m_matchingproduct_id(0)
    , m_manualupdatesignal(false)
    , m_synceddates(true)
{
    // Has to exist before rebuildFilter() runs, which adds and removes entries through this
    // pointer. The filter is its parent and deletes it.
    m_activefilters = new ProductActiveFiltersModel(this);
    m_matchesall = true;
    // Derives the starting map, JSON, titles and match count, so a fresh filter already reports
    // the number of live products.
    rebuildFilter();
}

ProductFilterModel::~ProductFilterModel() = default;

void ProductFilterModel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(m_title);
}

void ProductFilterModel::setDescription(const QString &description)
{
    if (m_description == description)
        return;
    m_description = description;
    emit descriptionChanged(m_description);
}

// The pattern of the criteria setters: an unchanged value returns at once, a new one is stored,
// signalled and then worked into the map. The early return matters twice over: it stops two
// properties bound to each other from calling back and forth, and it spares the count query that
// rebuildFilter runs.
void ProductFilterModel::setSearchstring(const QString &searchstring)
{
    if (m_searchstring == searchstring)
        return;
    m_searchstring = searchstring;
    emit searchstringChanged(m_searchstring);
    rebuildFilter();
}

// Changes the list and signals it, but derives nothing. The category criterion is built from
// m_categories, which addCategory, removeCategory and parseJson keep together with this list.
void ProductFilterModel::setCategory_ids(const QVariantList &category_ids)
{
    if (m_category_ids == category_ids)
        return;
    m_category_ids = category_ids;
    emit category_idsChanged(m_category_ids);
}

void ProductFilterModel::setBrand_ids(const QVariantList &brand_ids)
{
    if (m_brand_ids == brand_ids)
        return;
    m_brand_ids = brand_ids;
    emit brand_idsChanged(m_brand_ids);
}

void ProductFilterModel::setManufacturer_ids(const QVariantList &manufacturer_ids)
{
    if (m_manufacturer_ids == manufacturer_ids)
        return;
    m_manufacturer_ids = manufacturer_ids;
    emit manufacturer_idsChanged(m_manufacturer_ids);
}

void ProductFilterModel::setCategoriestitle(const QString &categoriestitle)
{
    if (m_categoriestitle == categoriestitle)
        return;
    m_categoriestitle = categoriestitle;
    emit categoriestitleChanged(m_categoriestitle);
}

void ProductFilterModel::setBrandstitle(const QString &brandstitle)
{
    if (m_brandstitle == brandstitle)
        return;
    m_brandstitle = brandstitle;
    emit brandstitleChanged(m_brandstitle);
}

void ProductFilterModel::setManufacturerstitle(const QString &manufacturerstitle)
{
    if (m_manufacturerstitle == manufacturerstitle)
        return;
    m_manufacturerstitle = manufacturerstitle;
    emit manufacturerstitleChanged(m_manufacturerstitle);
}

// 0 stands for no chosen group and is left out of the map. It is also the id of the Cost Price row
// in ProductFilterPrices.
void ProductFilterModel::setPricegroup(int pricegroup)
{
    if (m_pricegroup == pricegroup)
        return;
    m_pricegroup = pricegroup;
    emit pricegroupChanged(m_pricegroup);
    rebuildFilter();
}

void ProductFilterModel::setPricemin(const QString &pricemin)
{
    if (m_pricemin == pricemin)
        return;
    m_pricemin = pricemin;
    emit priceminChanged(m_pricemin);
    rebuildFilter();
}

void ProductFilterModel::setPricemax(const QString &pricemax)
{
    if (m_pricemax == pricemax)
        return;
    m_pricemax = pricemax;
    emit pricemaxChanged(m_pricemax);
    rebuildFilter();
}

// Limits products to stock at the current location, so rebuildFilter adds that location's id to
// the map; setInstockany has no need of one.
void ProductFilterModel::setInstock(bool instock)
{
    if (m_instock == instock)
        return;
    m_instock = instock;
    emit instockChanged(m_instock);
    rebuildFilter();
}

void ProductFilterModel::setInstockany(bool instockany)
{
    if (m_instockany == instockany)
        return;
    m_instockany = instockany;
    emit instockanyChanged(m_instockany);
    rebuildFilter();
}

// The type can matter without any text: a change from "contains" to "isnull" turns an idle
// condition into an active one, so the rebuild is needed here too.
void ProductFilterModel::setSearchskutype(const QString &searchskutype)
{
    if (m_searchskutype == searchskutype)
        return;
    m_searchskutype = searchskutype;
    emit searchskutypeChanged(m_searchskutype);
    rebuildFilter();
}

void ProductFilterModel::setSearchskustring(const QString &searchskustring)
{
    if (m_searchskustring == searchskustring)
        return;
    m_searchskustring = searchskustring;
    emit searchskustringChanged(m_searchskustring);
    rebuildFilter();
}

void ProductFilterModel::setSearchgtintype(const QString &searchgtintype)
{
    if (m_searchgtintype == searchgtintype)
        return;
    m_searchgtintype = searchgtintype;
    emit searchgtintypeChanged(m_searchgtintype);
    rebuildFilter();
}

void ProductFilterModel::setSearchgtinstring(const QString &searchgtinstring)
{
    if (m_searchgtinstring == searchgtinstring)
        return;
    m_searchgtinstring = searchgtinstring;
    emit searchgtinstringChanged(m_searchgtinstring);
    rebuildFilter();
}

void ProductFilterModel::setSearchtitletype(const QString &searchtitletype)
{
    if (m_searchtitletype == searchtitletype)
        return;
    m_searchtitletype = searchtitletype;
    emit searchtitletypeChanged(m_searchtitletype);
    rebuildFilter();
}

void ProductFilterModel::setSearchtitlestring(const QString &searchtitlestring)
{
    if (m_searchtitlestring == searchtitlestring)
        return;
    m_searchtitlestring = searchtitlestring;
    emit searchtitlestringChanged(m_searchtitlestring);
    rebuildFilter();
}

// Chooses the column that the free field condition tests. It reaches the map only while that
// condition is set.
void ProductFilterModel::setSearchfield(const QString &searchfield)
{
    if (m_searchfield == searchfield)
        return;
    m_searchfield = searchfield;
    emit searchfieldChanged(m_searchfield);
    rebuildFilter();
}

void ProductFilterModel::setSearchfieldtype(const QString &searchfieldtype)
{
    if (m_searchfieldtype == searchfieldtype)
        return;
    m_searchfieldtype = searchfieldtype;
    emit searchfieldtypeChanged(m_searchfieldtype);
    rebuildFilter();
}

void ProductFilterModel::setSearchfieldstring(const QString &searchfieldstring)
{
    if (m_searchfieldstring == searchfieldstring)
        return;
    m_searchfieldstring = searchfieldstring;
    emit searchfieldstringChanged(m_searchfieldstring);
    rebuildFilter();
}

// Days and date are two separate criteria, here and for older stock. Setting one does not clear
// the other, and both go into the map when both are set.
void ProductFilterModel::setStockyoungerdays(const QString &stockyoungerdays)
{
    if (m_stockyoungerdays == stockyoungerdays)
        return;
    m_stockyoungerdays = stockyoungerdays;
    emit stockyoungerdaysChanged(m_stockyoungerdays);
    rebuildFilter();
}

void ProductFilterModel::setStockyoungerdate(const QDate &stockyoungerdate)
{
    if (m_stockyoungerdate == stockyoungerdate)
        return;
    m_stockyoungerdate = stockyoungerdate;
    emit stockyoungerdateChanged(m_stockyoungerdate);
    rebuildFilter();
}

void ProductFilterModel::setStockolderdays(const QString &stockolderdays)
{
    if (m_stockolderdays == stockolderdays)
        return;
    m_stockolderdays = stockolderdays;
    emit stockolderdaysChanged(m_stockolderdays);
    rebuildFilter();
}

void ProductFilterModel::setStockolderdate(const QDate &stockolderdate)
{
    if (m_stockolderdate == stockolderdate)
        return;
    m_stockolderdate = stockolderdate;
    emit stockolderdateChanged(m_stockolderdate);
    rebuildFilter();
}

// Only stores and signals the flag; setEmptyState calls it during a rebuild and sets m_matchesall
// next to it.
void ProductFilterModel::setEmpty(bool empty)
{
    if (m_empty == empty)
        return;
    m_empty = empty;
    emit emptyChanged(m_empty);
}

void ProductFilterModel::setLocation(const QString &location)
{
    if (m_location == location)
        return;
    m_location = location;
    emit locationChanged(m_location);
    rebuildFilter();
}

void ProductFilterModel::setLocationtitle(const QString &locationtitle)
{
    if (m_locationtitle == locationtitle)
        return;
    m_locationtitle = locationtitle;
    emit locationtitleChanged(m_locationtitle);
}

void ProductFilterModel::setButtontitle(const QString &buttontitle)
{
    if (m_buttontitle == buttontitle)
        return;
    m_buttontitle = buttontitle;
    emit buttontitleChanged(m_buttontitle);
}

void ProductFilterModel::setStoregroupdisplay(const QString &storegroupdisplay)
{
    if (m_storegroupdisplay == storegroupdisplay)
        return;
    m_storegroupdisplay = storegroupdisplay;
    emit storegroupdisplayChanged(m_storegroupdisplay);
}

// The range is no product criterion: rebuildFilter puts it into the button title, but not into the
// map, the JSON or the count.
void ProductFilterModel::setRangestart(const QDate &rangestart)
{
    if (m_rangestart == rangestart)
        return;
    m_rangestart = rangestart;
    emit rangestartChanged(m_rangestart);
    rebuildFilter();
}

void ProductFilterModel::setRangeend(const QDate &rangeend)
{
    if (m_rangeend == rangeend)
        return;
    m_rangeend = rangeend;
    emit rangeendChanged(m_rangeend);
    rebuildFilter();
}

void ProductFilterModel::setMatchingproducts(int matchingproducts)
{
    if (m_matchingproducts == matchingproducts)
        return;
    m_matchingproducts = matchingproducts;
    emit matchingproductsChanged(m_matchingproducts);
}

void ProductFilterModel::setMatchingproduct_id(int matchingproduct_id)
{
    if (m_matchingproduct_id == matchingproduct_id)
        return;
    m_matchingproduct_id = matchingproduct_id;
    emit matchingproduct_idChanged(m_matchingproduct_id);
}

// While this is true, rebuildFilter still derives everything but does not emit filterUpdated;
// emitUpdateSignal then sends it when the caller is ready.
void ProductFilterModel::setManualupdatesignal(bool manualupdatesignal)
{
    if (m_manualupdatesignal == manualupdatesignal)
        return;
    m_manualupdatesignal = manualupdatesignal;
    emit manualupdatesignalChanged(m_manualupdatesignal);
}

// Starts no rebuild. The next one reads the flag, and there false makes the filter count as not
// empty even without other criteria.
void ProductFilterModel::setSynceddates(bool synceddates)
{
    if (m_synceddates == synceddates)
        return;
    m_synceddates = synceddates;
    emit synceddatesChanged(m_synceddates);
}


// Changes the id alone and does not read the record; load() does that. With the id 0, the next
// save() inserts a new row instead of updating one.
void ProductFilterModel::setFilter_id(int filter_id)
{
    if (m_filter_id == filter_id)
        return;
    m_filter_id = filter_id;
    emit filter_idChanged(m_filter_id);
    if (filter_id == 0)
        setTitle(kNoFilterTitle);
}

// The criteria members are not read from this map, and the next rebuild replaces it with one made
// from those members. Until then queryProduct_ids and productMatchesFilter work with the map given
// here.
void ProductFilterModel::setFiltermap(const QVariantMap &filtermap)
{
    if (m_filtermap == filtermap)
        return;
    m_filtermap = filtermap;
    emit filtermapChanged(m_filtermap);
}

// Replaces all criteria by those in the text. The rebuild at the end of parseJson then writes
// m_json anew from the members, so the property may hold a different text from the one passed in,
// for example without unknown keys.
void ProductFilterModel::setJson(const QString &json)
{
    if (m_json == json)
        return;
    m_json = json;
    emit jsonChanged(m_json);
    parseJson(m_json);
}

void ProductFilterModel::setRangestartSync(const QDate &rangestart)
{
    // Set before the date, so that the rebuild started by setRangestart already sees the flag. An
    // unchanged date returns early there and starts no rebuild.
    m_synceddates = true;
    setRangestart(rangestart);
}

void ProductFilterModel::setRangeendSync(const QDate &rangeend)
{
    m_synceddates = true;
    setRangeend(rangeend);
}

void ProductFilterModel::clear()
{
    // After a rebuild m_json holds at least "{}", so the empty text differs from it and parsing
    // goes ahead. The record's id and title and the range dates stay as they are.
    setJson(QString());
}

// Reads m_json and ignores its argument, so a caller has to store the text there first. The
// members are changed directly because each criteria setter would start its own rebuild, with a
// count query, on half-read criteria. The signals follow once all members are in place, and one
// rebuild ends the work.
void ProductFilterModel::parseJson(QString)
{
    // Everything is cleared first, because a key missing from the text has to mean "no criterion"
    // and not "as before".
    m_searchstring.clear();
    m_categories.clear();
    m_brands.clear();
    m_manufacturers.clear();
    m_category_ids.clear();
    m_brand_ids.clear();
    m_manufacturer_ids.clear();
    m_pricegroup = 0;
    m_pricemin.clear();
    m_pricemax.clear();
    m_instock = false;
    m_instockany = false;
    m_searchskutype.clear();
    m_searchskustring.clear();
    m_searchgtintype.clear();
    m_searchgtinstring.clear();
    m_searchtitletype.clear();
    m_searchtitlestring.clear();
    m_searchfield.clear();
    m_searchfieldtype.clear();
    m_searchfieldstring.clear();
    m_location.clear();
    m_stockyoungerdays.clear();
    m_stockolderdays.clear();
    m_stockyoungerdate = QDate();
    m_stockolderdate = QDate();

    const QJsonDocument doc = QJsonDocument::fromJson(m_json.toUtf8());
    // Text that is not a JSON object, an empty one included, is read as an object without keys and
    // so leaves the criteria cleared.
    const QJsonObject obj = doc.isObject() ? doc.object() : QJsonObject();
    m_filtermap = obj.toVariantMap();

    // Ids are expected as one comma-separated text such as "2,5", the form rebuildFilter writes. A
    // single number becomes text as well, whereas a JSON array gives an empty string here and so
    // no ids.
    auto idText = [&](const char *key) { return obj.value(QLatin1String(key)).toVariant().toString(); };
    qDebug() << "Categories: " << idText("category_ids");
    qDebug() << "Brands: " << idText("brand_ids");
    qDebug() << "Manufacturers: " << idText("manufacturer_ids");
    // The title comes from the database on every load, so a category renamed since the filter was
    // saved shows its present name. The table and the list of ids are filled side by side, as
    // removeFrom expects them.
    for (const auto &row : titlesFor(QStringLiteral("categories"), QStringLiteral("category_id"), idText("category_ids"))) {
        m_categories.insert(row.first, row.second);
        m_category_ids << row.first;
    }
    for (const auto &row : titlesFor(QStringLiteral("brands"), QStringLiteral("brand_id"), idText("brand_ids"))) {
        m_brands.insert(row.first, row.second);
        m_brand_ids << row.first;
    }
    for (const auto &row : titlesFor(QStringLiteral("manufacturers"), QStringLiteral("manufacturer_id"), idText("manufacturer_ids"))) {
        m_manufacturers.insert(row.first, row.second);
        m_manufacturer_ids << row.first;
    }

    auto has = [&](const char *key) { return obj.contains(QLatin1String(key)); };
    auto str = [&](const char *key) { return obj.value(QLatin1String(key)).toVariant().toString(); };
    // A saved free-text search is part of the criteria.
    if (has("searchstring"))
        m_searchstring = str("searchstring");
    if (has("pricegroup"))
        m_pricegroup = obj.value(QStringLiteral("pricegroup")).toVariant().toInt();
    if (has("pricemin"))
        m_pricemin = str("pricemin");
    if (has("pricemax"))
        m_pricemax = str("pricemax");
    if (has("instock"))
        m_instock = obj.value(QStringLiteral("instock")).toVariant().toBool();
    if (has("instockany"))
        m_instockany = obj.value(QStringLiteral("instockany")).toVariant().toBool();
    // The presence of the text key decides, even when its value is empty. A blank test is stored
    // as an empty searchskustring with the searchskutype "isnull"; a check for non-empty text
    // would lose it on loading.
    if (has("searchskustring")) {
        m_searchskustring = str("searchskustring");
        m_searchskutype = str("searchskutype");
    }
    if (has("searchgtinstring")) {
        m_searchgtinstring = str("searchgtinstring");
        m_searchgtintype = str("searchgtintype");
    }
    if (has("searchtitlestring")) {
        m_searchtitlestring = str("searchtitlestring");
        m_searchtitletype = str("searchtitletype");
    }
    if (has("searchfieldstring")) {
        m_searchfieldstring = str("searchfieldstring");
        m_searchfieldtype = str("searchfieldtype");
        m_searchfield = str("searchfield");
    }
    if (has("location"))
        m_location = str("location");
    if (has("stockyoungerdays"))
        m_stockyoungerdays = str("stockyoungerdays");
    if (has("stockyoungerdate"))
        m_stockyoungerdate = QDate::fromString(str("stockyoungerdate"), QStringLiteral("yyyy-MM-dd"));
    if (has("stockolderdays"))
        m_stockolderdays = str("stockolderdays");
    if (has("stockolderdate"))
        m_stockolderdate = QDate::fromString(str("stockolderdate"), QStringLiteral("yyyy-MM-dd"));

    // Sent whether or not a value changed, since the members were written without their setters. A
    // handler that passes the same value back to its setter stops there at the comparison.
    emit pricegroupChanged(m_pricegroup);
    emit priceminChanged(m_pricemin);
    emit pricemaxChanged(m_pricemax);
    emit instockChanged(m_instock);
    emit instockanyChanged(m_instockany);
    emit searchskutypeChanged(m_searchskutype);
    emit searchskustringChanged(m_searchskustring);
    emit searchgtintypeChanged(m_searchgtintype);
    emit searchgtinstringChanged(m_searchgtinstring);
    emit searchtitletypeChanged(m_searchtitletype);
    emit searchtitlestringChanged(m_searchtitlestring);
    emit searchfieldChanged(m_searchfield);
    emit searchfieldtypeChanged(m_searchfieldtype);
    emit searchfieldstringChanged(m_searchfieldstring);
    emit locationChanged(m_location);
    emit stockyoungerdaysChanged(m_stockyoungerdays);
    emit stockyoungerdateChanged(m_stockyoungerdate);
    emit stockolderdaysChanged(m_stockolderdays);
    emit stockolderdateChanged(m_stockolderdate);
    emit searchstringChanged(m_searchstring);

    // The only rebuild of the whole load; it needs the id tables filled above, because they supply
    // the ids and the titles.
    rebuildFilter();
    emit filtermapChanged(m_filtermap);
}

// Reads a saved filter by its id, deleted ones included, as the statement does not test status.
// The title and the JSON are emptied first, so both stay empty when the row is missing or the
// query fails. The criteria are parsed only when a row was found.
void ProductFilterModel::load(int filter_id)
{
    qDebug() << "Loading Filter: " << filter_id;
    m_filter_id = filter_id;
    m_title.clear();
    m_json.clear();
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM products_filters WHERE filter_id=:filter_id LIMIT 1"));
    q.bindValue(QStringLiteral(":filter_id"), filter_id);
    if (!q.exec()) {
        qDebug() << "ProductFilterModel::load query.exec failed";
        ProductSql::logFailure(q);
    } else if (!q.next()) {
        qDebug() << "ProductFilterModel::load query.next failed";
    } else {
        qDebug() << "query result: " << q.record();
        setTitle(q.value(QStringLiteral("title")).toString());
        const QString json = q.value(QStringLiteral("json")).toString();
        if (json == m_json) {
            // An empty stored text still replaces the criteria held before.
            emit jsonChanged(m_json);
            parseJson(m_json);
        } else {
            setJson(json);
        }
    }
    // Sent last and also after a failed load, so a handler finds the title and the criteria
    // already replaced if there was a row.
    emit filter_idChanged(m_filter_id);
}

// Takes over the criteria stored with a campaign and leaves the id and title of the filter alone.
// An unknown campaign, a failed query or a text equal to the current JSON changes nothing.
void ProductFilterModel::loadCampaign(int campaign_id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM campaigns WHERE campaign_id=:campaign_id LIMIT 1"));
    q.bindValue(QStringLiteral(":campaign_id"), campaign_id);
    if (!q.exec()) {
        ProductSql::logFailure(q);
        return;
    }
    if (!q.next())
        return;
    const QString filter = q.value(QStringLiteral("filter")).toString();
    if (filter == m_json)
        return;
    m_json = filter;
    emit jsonChanged(m_json);
    parseJson(m_json);
}

// Checks the title, then inserts or updates, depending on the id. With `silent` neither
// saveSuccessful nor saveFailed is sent, so such a caller learns nothing of a failure;
// filter_idChanged still follows an insert.
void ProductFilterModel::save(bool silent)
{
    // Read once, so that created and modified are equal in a new row.
    const QString now = ProductSql::now();
    auto fail = [&](const QString &message) {
        qDebug() << "ProductFilterModel::save" << message;
        if (!silent)
            emit saveFailed(message);
    };
    if (m_title.isEmpty()) {
        fail(QStringLiteral("Please specify a filter title"));
        return;
    }
    qDebug() << "Checking Titlefor clashes";
    QSqlQuery check;
    // Only live filters count, so the title of a deleted one can be used again. The record's own
    // id is left out, otherwise saving an existing filter would clash with itself; for a new
    // filter that id is 0.
    check.prepare(QStringLiteral("SELECT COUNT(*) AS countval FROM products_filters WHERE title=:title AND filter_id!=:filter_id AND status=0"));
    check.bindValue(QStringLiteral(":title"), m_title);
    check.bindValue(QStringLiteral(":filter_id"), m_filter_id);
    ProductSql::exec(check);
    if (!check.next()) {
        fail(QStringLiteral("An unknown error occured when checking for filter title clashes"));
        return;
    }
    const int count = check.value(0).toInt();
    if (count != 0) {
        fail(QStringLiteral("A filter with this title already exists"));
        return;
    }
    qDebug() << "Passed clash check: " << count << " title: " << m_title << " filter_id: " << m_filter_id;
    QSqlQuery q;
    const bool insert = m_filter_id == 0;
    if (!insert) {
        // status=0 is written along with the rest, so saving a filter that was deleted and loaded
        // again brings it back to the list.
        q.prepare(QStringLiteral("UPDATE products_filters SET title=:title, json=:json, modified=:modified, modifiedby=:modifiedby, status=0 WHERE filter_id=:filter_id"));
        q.bindValue(QStringLiteral(":filter_id"), m_filter_id);
    } else {
        q.prepare(QStringLiteral("INSERT INTO products_filters (title, json, created, createdby, modified, modifiedby, status) VALUES (:title, :json, :created, :createdby, :modified, :modifiedby, 0)"));
        q.bindValue(QStringLiteral(":created"), now);
        q.bindValue(QStringLiteral(":createdby"), SessionState::userId());
    }
    q.bindValue(QStringLiteral(":title"), m_title);
    // The JSON of the last rebuild is stored, which is the criteria as the members hold them at
    // that time.
    q.bindValue(QStringLiteral(":json"), ProductSql::text(m_json));
    q.bindValue(QStringLiteral(":modified"), now);
    q.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
    // An UPDATE for an id without a row succeeds in SQL but touches nothing, so the number of rows
    // is checked too and 0 counts as a failure.
    if (!ProductSql::exec(q) || (!insert && q.numRowsAffected() < 1)) {
        fail(Database::failureText(QStringLiteral("An unknown error occured when saving the product filter")));
        return;
    }
    if (insert) {
        // Keeping the new id makes the next save() update this row; otherwise it would insert a
        // second one or fail on its own title.
        m_filter_id = q.lastInsertId().toInt();
        emit filter_idChanged(m_filter_id);
    }
    qDebug() << "Save Product Filter Attempted";
    if (!silent)
        emit saveSuccessful();
}

// Marks the row as deleted and keeps it in the table, so load() can still read it. With the id 0
// there is nothing to mark, and success is reported without a query.
void ProductFilterModel::trash()
{
    if (m_filter_id != 0) {
        QSqlQuery q;
        q.prepare(QStringLiteral("UPDATE products_filters SET status=1, modified=:modified, modifiedby=:modifiedby WHERE filter_id=:filter_id"));
        q.bindValue(QStringLiteral(":modified"), ProductSql::now());
        q.bindValue(QStringLiteral(":modifiedby"), SessionState::userId());
        q.bindValue(QStringLiteral(":filter_id"), m_filter_id);
        const bool ok = ProductSql::exec(q);
        qDebug() << "Delete ProductFilterModel Attempted";
        if (!ok || q.numRowsAffected() < 1) {
            emit saveFailed(QStringLiteral("An unknown error occured when deleting the product filter"));
            return;
        }
    }
    emit saveSuccessful();
}

// The map keeps one title per id while the list takes every call. Adding 5 twice leaves one entry
// in the map and two in the list, and removeFrom is written to cope with that.
void ProductFilterModel::addTo(QMap<int, QString> &table, QVariantList &ids, int id, const QString &title)
{
    table.insert(id, title);
    ids.append(id);
}

void ProductFilterModel::removeFrom(QMap<int, QString> &table, QVariantList &ids, int id)
{
    table.remove(id);
    // Runs backwards so that a removal does not shift positions still to be visited, and goes
    // through the whole list because an id may be in it more than once.
    for (int i = ids.size() - 1; i >= 0; --i) {
        if (ids.at(i).toInt() == id)
            ids.removeAt(i);
    }
}

void ProductFilterModel::addCategory(int id, QString title)
{
    addTo(m_categories, m_category_ids, id, title);
    // The entry id "category:5" carries both the kind and the number; removeFilter splits it
    // again, so the prefix has to be the same in both places.
    m_activefilters->addFilter(QStringLiteral("category:%1").arg(id), QStringLiteral("Category: ") + title);
    rebuildFilter();
}

void ProductFilterModel::addBrand(int id, QString title)
{
    addTo(m_brands, m_brand_ids, id, title);
    m_activefilters->addFilter(QStringLiteral("brand:%1").arg(id), QStringLiteral("Brand: ") + title);
    rebuildFilter();
}

void ProductFilterModel::addManufacturer(int id, QString title)
{
    addTo(m_manufacturers, m_manufacturer_ids, id, title);
    m_activefilters->addFilter(QStringLiteral("manufacturer:%1").arg(id), QStringLiteral("Manufacturer: ") + title);
    rebuildFilter();
}

// Takes out the criterion and rebuilds, but leaves the entry in the active list; removeFilter
// calls this and then drops the entry itself.
void ProductFilterModel::removeCategory(int id)
{
    removeFrom(m_categories, m_category_ids, id);
    rebuildFilter();
}

void ProductFilterModel::removeBrand(int id)
{
    removeFrom(m_brands, m_brand_ids, id);
    rebuildFilter();
}

void ProductFilterModel::removeManufacturer(int id)
{
    removeFrom(m_manufacturers, m_manufacturer_ids, id);
    rebuildFilter();
}

bool ProductFilterModel::hasCategory(int id) { return m_categories.contains(id); }
bool ProductFilterModel::hasBrand(int id) { return m_brands.contains(id); }
bool ProductFilterModel::hasManufacturer(int id) { return m_manufacturers.contains(id); }

// Undoes one entry of the active list: the id decides which criterion is cleared, and the entry
// itself goes last. An id of no known kind clears nothing but is still removed from the list and
// signalled.
void ProductFilterModel::removeFilter(QString activefilter_id)
{
    const QString &id = activefilter_id;
    if (id.startsWith(QLatin1String("category:"))) {
        // 9 is the length of "category:", so "category:12" leaves "12". The 6 and 13 below are the
        // lengths of "brand:" and "manufacturer:" and have to follow any change of those prefixes.
        removeCategory(id.mid(9).toInt());
    } else if (id.startsWith(QLatin1String("brand:"))) {
        removeBrand(id.mid(6).toInt());
    } else if (id.startsWith(QLatin1String("manufacturer:"))) {
        removeManufacturer(id.mid(13).toInt());
    } else if (id == QLatin1String("searchstring")) {
        setSearchstring(QString());
    } else if (id == QLatin1String("pricemin")) {
        setPricemin(QString());
    } else if (id == QLatin1String("pricemax")) {
        setPricemax(QString());
    } else if (id == QLatin1String("instock")) {
        // Both stock criteria share the entry "instock", so both are cleared. The first rebuild
        // can still see m_instockany set and add the entry again, which is one reason why the
        // entry is removed only at the end.
        if (m_instock) {
            m_instock = false;
            emit instockChanged(false);
            rebuildFilter();
        }
        if (m_instockany) {
            m_instockany = false;
            emit instockanyChanged(false);
            rebuildFilter();
        }
    } else if (id == QLatin1String("searchskustring")) {
        setSearchskustring(QString());
    } else if (id == QLatin1String("searchgtinstring")) {
        setSearchgtinstring(QString());
    } else if (id == QLatin1String("searchtitlestring")) {
        setSearchtitlestring(QString());
    } else if (id == QLatin1String("searchfield")) {
        setSearchfieldstring(QString());
    }
    // Has to follow the rebuilds above: rebuildFilter adds entries for criteria that are still
    // set, but of its own accord removes only the search entry.
    m_activefilters->removeFilter(id);
    emit filterRemoved();
}

// Makes the readable text of an active filter, with the field's title in front: type "starts" and
// text "AB" give the title followed by Starts With 'AB'. A type other than the six listed gives
// "Unknown". Title and text go through one arg() call, so a percent sign typed by the user is not
// taken for a marker.
QString ProductFilterModel::describeCondition(const QString &field, const QString &type, const QString &text) const
{
    const QString title = RavelHelper::fieldTitle(field);
    if (type == QLatin1String("contains"))
        return QStringLiteral("%1 Contains '%2'").arg(title, text);
    if (type == QLatin1String("starts"))
        return QStringLiteral("%1 Starts With '%2'").arg(title, text);
    if (type == QLatin1String("ends"))
        return QStringLiteral("%1 Ends With '%2'").arg(title, text);
    if (type == QLatin1String("exact"))
        return QStringLiteral("%1 Exactly Matches '%2'").arg(title, text);
    if (type == QLatin1String("isnull"))
        return QStringLiteral("%1 Is Blank").arg(title);
    if (type == QLatin1String("isnotnull"))
        return QStringLiteral("%1 Is Not Blank").arg(title);
    return QStringLiteral("Unknown");
}

// Uses no criteria of the object, only the given text, so the report filter can call it with its
// own location. The result is empty for no scope, a missing row and a failed query alike; the
// callers decide what to show then.
QString ProductFilterModel::locationScopeTitle(const QString &text)
{
    const Scope scope = parseScope(text);
    QSqlQuery q(Database::connection());
    QString out;
    switch (scope.kind) {
    case ScopeKind::None:
        return out;
    case ScopeKind::Country:
        // The named address stands for its whole country. The LEFT JOIN keeps the address even if
        // its country code is not in the countries table; the name after the colon is then empty.
        q.prepare(QStringLiteral("SELECT c.country FROM addresses AS a LEFT JOIN countries AS c ON a.country_code=c.country_code WHERE a.address_id=:address_id"));
        q.bindValue(QStringLiteral(":address_id"), scope.id);
        if (q.exec() && q.next())
            out = QStringLiteral("Country: ") + q.value(0).toString();
        break;
    case ScopeKind::County:
        q.prepare(QStringLiteral("SELECT a.county, c.country FROM addresses AS a LEFT JOIN countries AS c ON a.country_code=c.country_code WHERE a.address_id=:address_id"));
        q.bindValue(QStringLiteral(":address_id"), scope.id);
        if (q.exec() && q.next())
            out = QStringLiteral("County: ") + q.value(0).toString() + QStringLiteral(", ") + q.value(1).toString();
        break;
    case ScopeKind::City:
        q.prepare(QStringLiteral("SELECT a.city, a.county, c.country FROM addresses AS a LEFT JOIN countries AS c ON a.country_code=c.country_code WHERE a.address_id=:address_id"));
        q.bindValue(QStringLiteral(":address_id"), scope.id);
        if (q.exec() && q.next())
            out = QStringLiteral("City: ") + q.value(0).toString() + QStringLiteral(", ") + q.value(1).toString()
                + QStringLiteral(", ") + q.value(2).toString();
        break;
    case ScopeKind::Location:
        q.prepare(QStringLiteral("SELECT title FROM locations WHERE location_id=:location_id"));
        q.bindValue(QStringLiteral(":location_id"), scope.id);
        if (q.exec() && q.next())
            out = QStringLiteral("Store: ") + q.value(0).toString();
        break;
    case ScopeKind::StoreGroup:
        q.prepare(QStringLiteral("SELECT title FROM storegroups WHERE storegroup_id=:storegroup_id"));
        q.bindValue(QStringLiteral(":storegroup_id"), scope.id);
        if (q.exec() && q.next())
            out = QStringLiteral("Store Group: ") + q.value(0).toString();
        break;
    }
    return out;
}

// Derives all dependent state from the criteria members, in a fixed order: titles, map, JSON,
// emptiness, match count, button title and the update signal. Later steps read what earlier ones
// set, and handlers of the signals may run between them. Every call runs at least one query, the
// count, so callers that change several members do so before one single call.
void ProductFilterModel::rebuildFilter()
{
    // 1. location title
    QString text;
    if (!m_location.isEmpty())
        text = locationScopeTitle(m_location);
    // An empty result, for no scope or for one whose row is gone, is replaced by "All Locations",
    // which also begins the button title.
    setLocationtitle(text);
    if (text.isEmpty()) {
        text = kAllLocations;
        setLocationtitle(text);
    }

    // 2-3. ids and their titles (QMap: ascending ids, the same text every time)
    QVariantMap map;
    // Handles one kind of id: key in the map, title property and part of the button title.
    // Categories 2 Hats and 5 Bags give category_ids "2,5", the title "Hats, Bags" and, without a
    // location, the text "All Locations, Category: Hats, Bags". An empty table adds no key and
    // shows " - Any - ".
    auto kind = [&](const QMap<int, QString> &table, const char *key, const QString &label,
                    void (ProductFilterModel::*setter)(const QString &)) {
        if (table.isEmpty()) {
            (this->*setter)(kAny);
            return;
        }
        map.insert(QLatin1String(key), joinedKeys(table).join(QLatin1Char(',')));
        const QString titles = table.values().join(QStringLiteral(", "));
        (this->*setter)(titles);
        text += label + titles;
    };
    kind(m_categories, "category_ids", QStringLiteral(", Category: "), &ProductFilterModel::setCategoriestitle);
    kind(m_brands, "brand_ids", QStringLiteral(", Brand: "), &ProductFilterModel::setBrandstitle);
    kind(m_manufacturers, "manufacturer_ids", QStringLiteral(", Manufacturer: "), &ProductFilterModel::setManufacturerstitle);

    // 4. free text
    if (!m_searchstring.isEmpty()) {
        map.insert(QStringLiteral("searchstring"), m_searchstring);
        m_activefilters->addFilter(QStringLiteral("searchstring"), QStringLiteral("Search: %1").arg(m_searchstring));
    } else {
        // Called on every run without search text; removeFilter of the list does nothing if there
        // is no such entry.
        m_activefilters->removeFilter(QStringLiteral("searchstring"));
    }
    // 5. prices
    if (m_pricegroup != 0)
        map.insert(QStringLiteral("pricegroup"), m_pricegroup);
    // Prices stay text from the property to the map, so an empty text means no limit and "0" is a
    // limit of its own.
    if (!m_pricemin.isEmpty()) {
        map.insert(QStringLiteral("pricemin"), m_pricemin);
        m_activefilters->addFilter(QStringLiteral("pricemin"), QStringLiteral("Minimum Price: %1").arg(m_pricemin));
    }
    if (!m_pricemax.isEmpty()) {
        map.insert(QStringLiteral("pricemax"), m_pricemax);
        m_activefilters->addFilter(QStringLiteral("pricemax"), QStringLiteral("Maximum Price: %1").arg(m_pricemax));
    }
    // 6. stock
    if (m_instock) {
        map.insert(QStringLiteral("instock"), true);
        m_activefilters->addFilter(QStringLiteral("instock"), QStringLiteral("Products In Stock At This Location"));
    }
    if (m_instockany) {
        map.insert(QStringLiteral("instockany"), true);
        // Uses the same entry id as the criterion above, so with both set the list shows only this
        // one, and removing it clears both.
        m_activefilters->addFilter(QStringLiteral("instock"), QStringLiteral("Products In Stock At Any Location"));
    }
    // 7. text conditions
    auto condition = [&](const QString &field, const QString &type, const QString &string,
                         const char *stringKey, const char *typeKey, const QString &entry) {
        // Writes one text condition to the map and to the active list, and returns whether it is
        // set; the emptiness test below needs that answer.
        if (!textConditionSet(type, string))
            return false;
        // Written even when the text is empty, as it is for "isnull". parseJson looks for this key
        // to find out that there is a condition at all.
        map.insert(QLatin1String(stringKey), string);
        if (!type.isEmpty())
            map.insert(QLatin1String(typeKey), type);
        m_activefilters->addFilter(entry, describeCondition(field, type, string));
        return true;
    };
    const bool skuSet = condition(QStringLiteral("sku"), m_searchskutype, m_searchskustring, "searchskustring", "searchskutype", QStringLiteral("searchskustring"));
    const bool gtinSet = condition(QStringLiteral("gtin"), m_searchgtintype, m_searchgtinstring, "searchgtinstring", "searchgtintype", QStringLiteral("searchgtinstring"));
    const bool titleSet = condition(QStringLiteral("title"), m_searchtitletype, m_searchtitlestring, "searchtitlestring", "searchtitletype", QStringLiteral("searchtitlestring"));
    const bool fieldSet = condition(m_searchfield, m_searchfieldtype, m_searchfieldstring, "searchfieldstring", "searchfieldtype", QStringLiteral("searchfield"));
    // The column name is stored only together with a set condition, so a field that was merely
    // picked in a form does not change the JSON.
    if (fieldSet && !m_searchfield.isEmpty())
        map.insert(QStringLiteral("searchfield"), m_searchfield);
    // 8. scope and stock age
    if (!m_location.isEmpty())
        map.insert(QStringLiteral("location"), m_location);
    if (!m_stockyoungerdays.isEmpty())
        map.insert(QStringLiteral("stockyoungerdays"), m_stockyoungerdays);
    // An invalid QDate is the unset state; parseJson and the default value both leave one behind
    // when there is no date.
    if (m_stockyoungerdate.isValid())
        map.insert(QStringLiteral("stockyoungerdate"), m_stockyoungerdate);
    if (!m_stockolderdays.isEmpty())
        map.insert(QStringLiteral("stockolderdays"), m_stockolderdays);
    if (m_stockolderdate.isValid())
        map.insert(QStringLiteral("stockolderdate"), m_stockolderdate);
    // 9. current location
    if (m_instock)
        map.insert(QStringLiteral("location_id"), settingsLocation().toInt());

    // 10. map and text
    QJsonObject obj;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // Dates are written as yyyy-MM-dd, the exact form that parseJson reads back.
        if (it.value().type() == QVariant::Date)
            obj.insert(it.key(), it.value().toDate().toString(QStringLiteral("yyyy-MM-dd")));
        else
            obj.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    m_filtermap = map;
    // Assigned directly, because setJson would parse the text just made and start another rebuild.
    m_json = QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    emit jsonChanged(m_json);
    emit filtermapChanged(m_filtermap);

    // 11. emptiness; a free-text search is a criterion like any other
    const bool empty = m_location.isEmpty() && m_categories.isEmpty() && m_brands.isEmpty() && m_manufacturers.isEmpty()
        && m_searchstring.isEmpty() && m_pricemin.isEmpty() && m_pricemax.isEmpty() && !m_instock && !m_instockany
        && !skuSet && !gtinSet && !titleSet && !fieldSet && m_synceddates && m_stockyoungerdays.isEmpty()
        && m_stockolderdays.isEmpty() && !m_stockyoungerdate.isValid() && !m_stockolderdate.isValid();
    // Has to come before the count, which reads m_matchesall, and before the button title, which
    // reads m_empty. The price group and the date range are not part of the test, so a filter with
    // only these still counts as empty. Unsynced dates make it not empty.
    setEmptyState(empty);

    // 12. count
    QString statement;
    if (m_matchesall) {
        // Without criteria all live products are counted, and the filter helper is not needed.
        statement = QStringLiteral("SELECT COUNT(*) AS matches, product_id FROM products WHERE status=0");
    } else {
        // Keeps the helper's conditions and only swaps its SELECT for one that counts. The status
        // test is joined with AND if there is a WHERE already and starts one otherwise.
        statement = RavelHelper::productFilterQuery(m_filtermap, 0);
        statement.replace(0, kBareStatement.size(), QStringLiteral("SELECT COUNT(*) AS matches, product_id FROM products"));
        statement += statement.contains(QLatin1String(" WHERE ")) ? QStringLiteral(" AND status=0") : QStringLiteral(" WHERE status=0");
    }
    qDebug() << "Filter Count Query: " << statement;
    int matches = 0, matchId = 0;
    QSqlQuery count;
    // The count and one product id come back in a single row. The id names the match when the
    // count is 1; with more it is just one of them, and with none it is NULL and becomes 0. A
    // failed query leaves both at 0.
    if (count.exec(statement) && count.next()) {
        matches = count.value(0).toInt();
        matchId = count.value(1).toInt();
    } else if (count.lastError().isValid()) {
        ProductSql::logFailure(count);
    }
    setMatchingproducts(matches);
    setMatchingproduct_id(matchId);

    // 13. button title
    if (m_rangestart.isValid() && m_rangeend.isValid())
        text += QStringLiteral(", ") + m_rangestart.toString(Qt::TextDate) + QStringLiteral(" - ") + m_rangeend.toString(Qt::TextDate);
    // An empty filter shows " - None - " instead of the text gathered so far, and a date range is
    // dropped from the title with it.
    if (m_empty && m_synceddates)
        text = kNone;
    setButtontitle(text);

    // 14.
    if (!m_manualupdatesignal)
        emit filterUpdated();
}

void ProductFilterModel::setEmptyState(bool empty)
{
    setEmpty(empty);
    // Set on every call, as setEmpty returns early when its value is unchanged.
    // productMatchesFilter and the count read this flag, while queryProduct_ids and the button
    // title read m_empty.
    m_matchesall = empty;
    qDebug() << (empty ? "Filter setEmpty(true)" : "Filter setEmpty(false)");
    // The rest only logs which criteria keep the filter from being empty.
    if (empty)
        return;
    if (!m_location.isEmpty())
        qDebug() << "Filter m_location(" << m_location << ")";
    if (!m_categories.isEmpty())
        qDebug() << "Filter m_categories(" << m_categories << ")";
    if (!m_brands.isEmpty())
        qDebug() << "Filter m_brands(" << m_brands << ")";
    if (!m_manufacturers.isEmpty())
        qDebug() << "Filter m_manufacturers(" << m_manufacturers << ")";
    if (!m_searchstring.isEmpty())
        qDebug() << "Filter m_searchstring(" << m_searchstring << ")";
    if (!m_pricemin.isEmpty() || !m_pricemax.isEmpty())
        qDebug() << "Filter price(" << m_pricemin << m_pricemax << ")";
    if (m_instock || m_instockany)
        qDebug() << "Filter instock(" << m_instock << m_instockany << ")";
    if (!m_synceddates)
        qDebug() << "Filter synceddates(false)";
}

// For callers that switched the automatic signal off with manualupdatesignal: they change several
// criteria and then announce them once.
void ProductFilterModel::emitUpdateSignal()
{
    emit filterUpdated();
}

void ProductFilterModel::dumpValues()
{
    qDebug() << "ProductFilterModel::dumpValues";
    qDebug() << "filtermap: " << m_filtermap;
    qDebug() << "json: " << m_json;
}

// Returns a condition that begins with AND and ends with a space, to be appended to a WHERE clause
// that already has a condition. "location:4" with the alias s gives "AND s.location_id=4 ". No
// scope gives an empty text and so no limit. Address scopes include deleted locations here, so
// their past records still count.
QString ProductFilterModel::locationClause(const QString &text, const QString &prefix)
{
    const Scope s = parseScope(text);
    if (isGroup(s))
        return QStringLiteral("AND %1.location_id IN (%2) ").arg(prefix, groupLocations(s).arg(QStringLiteral("l.location_id")));
    if (s.kind == ScopeKind::Location)
        return QStringLiteral("AND %1.location_id=%2 ").arg(prefix, QString::number(s.id));
    if (s.kind == ScopeKind::StoreGroup)
        return QStringLiteral("AND %1.location_id IN (SELECT location_id FROM storegrouplocations WHERE status=0 AND storegroup_id=%2) ")
            .arg(prefix, QString::number(s.id));
    return QString();
}

// Goes from locations to the quantity ids they use. Unlike the location and device conditions it
// does not return an empty text: without a scope it still limits stock to that of live locations.
QString ProductFilterModel::quantityClause(const QString &text, const QString &prefix)
{
    const Scope s = parseScope(text);
    if (isGroup(s))
        return QStringLiteral("AND %1.quantity_id IN (%2) ").arg(prefix, groupLocations(s, true).arg(QStringLiteral("l.quantity_id")));
    if (s.kind == ScopeKind::Location)
        return QStringLiteral("AND %1.quantity_id IN (SELECT quantity_id FROM locations WHERE location_id=%2) ").arg(prefix, QString::number(s.id));
    if (s.kind == ScopeKind::StoreGroup)
        return QStringLiteral("AND %1.quantity_id IN (SELECT quantity_id FROM locations AS l WHERE %3 AND l.location_id IN (SELECT location_id FROM storegrouplocations WHERE status=0 AND storegroup_id=%2)) ")
            .arg(prefix, QString::number(s.id), kLiveLocation);
    return QStringLiteral("AND %1.quantity_id IN (SELECT quantity_id FROM locations AS l WHERE %2) ").arg(prefix, kLiveLocation);
}

// Devices are found through the location they belong to, one step further than in locationClause.
// No scope gives an empty text.
QString ProductFilterModel::deviceClause(const QString &text, const QString &prefix)
{
    const Scope s = parseScope(text);
    if (isGroup(s))
        return QStringLiteral("AND %1.device_id IN (SELECT device_id FROM devices WHERE location_id IN (%2)) ")
            .arg(prefix, groupLocations(s).arg(QStringLiteral("l.location_id")));
    if (s.kind == ScopeKind::Location)
        return QStringLiteral("AND %1.device_id IN (SELECT device_id FROM devices WHERE location_id=%2) ").arg(prefix, QString::number(s.id));
    if (s.kind == ScopeKind::StoreGroup)
        return QStringLiteral("AND %1.device_id IN (SELECT device_id FROM devices WHERE location_id IN (SELECT location_id FROM storegrouplocations WHERE status=0 AND storegroup_id=%2)) ")
            .arg(prefix, QString::number(s.id));
    return QString();
}

// A table alias: letters, digits and underscores only.
static QString safePrefix(const QString &prefix)
{
    // The alias becomes part of the statement text, where a value cannot be bound, so other
    // characters are dropped: "a b;" becomes "ab".
    QString out;
    for (const QChar c : prefix) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_'))
            out += c;
    }
    return out;
}

// These three apply the filter's own scope, with the caller's alias reduced by safePrefix first;
// the helpers behind them put the alias into the statement as it comes.
QString ProductFilterModel::queryLocation_ids(QString prefix) { return locationClause(m_location, safePrefix(prefix)); }
QString ProductFilterModel::queryQuantity_ids(QString prefix) { return quantityClause(m_location, safePrefix(prefix)); }
QString ProductFilterModel::queryDevice_ids(QString prefix) { return deviceClause(m_location, safePrefix(prefix)); }

QString ProductFilterModel::queryProduct_ids(QString prefix)
{
    // An empty filter adds no condition, so the caller's query is not slowed by a subquery over
    // all products.
    if (m_empty)
        return QString();
    return QStringLiteral("AND %1.product_id IN (%2) ").arg(safePrefix(prefix), RavelHelper::productFilterQuery(m_filtermap, 0));
}

// Answers two questions in turn: whether the product meets the criteria and, if there is a
// location scope, whether the current location lies in it. Both have to hold. An empty filter
// accepts every product without a query, and it cannot have a scope, because a set location makes
// it not empty.
bool ProductFilterModel::productMatchesFilter(int product_id)
{
    if (m_matchesall) {
        qDebug() << "productMatchesFilter matches all";
        return true;
    }
    qDebug() << "productMatchesFilter seeing if contains match";
    QString statement = RavelHelper::productFilterQuery(m_filtermap, 0);
    // The helper's bare statement has no condition yet, so the product test starts with WHERE
    // there and is joined with AND otherwise.
    statement += (statement == kBareStatement ? QStringLiteral(" WHERE product_id=%1") : QStringLiteral(" AND product_id=%1")).arg(product_id);
    qDebug() << "qstr1: " << statement << " product_id:" << product_id;
    bool result = false;
    QSqlQuery q(Database::connection());
    // A statement that fails counts as no match.
    if (!q.exec(statement)) {
        qDebug() << "failed to query product" << statement << q.lastError().text();
        result = false;
    } else if (q.next()) {
        qDebug() << "product found";
        result = true;
    } else {
        qDebug() << "product not found";
    }
    const int current = SessionState::locationId();
    qDebug() << "productMatchesFilter checking location: " << current;
    if (result && !m_location.isEmpty()) {
        qDebug() << "pass res: " << result << " m_location: " << m_location;
        // The row of the current location comes back only if the scope allows it. With current
        // location 3 and scope "location:4" the conditions ask for 3 and 4 at once, so there is no
        // row and the answer is false. The alias l has to be the one passed to locationClause. If
        // this query fails, the answer of the product test stands.
        const QString where = QStringLiteral("SELECT l.location_id FROM locations AS l WHERE l.location_id=%1 ").arg(current)
            + locationClause(m_location, QStringLiteral("l"));
        qDebug() << "qstr2: " << where;
        QSqlQuery lq(Database::connection());
        if (lq.exec(where)) {
            result = lq.next();
            qDebug() << (result ? "productMatchesFilter locations true" : "productMatchesFilter locations false");
        }
    } else {
        qDebug() << "fail res: " << result << " m_location: " << m_location;
    }
    return result;
}

// ---------------------------------------------------------------- saved filters

ProductFiltersModel::ProductFiltersModel(QObject *parent)
    : SqlQueryModel(parent)
{
    reset();
}

// Lists the filters not marked as deleted. ProductFilterModel does not notify this list, so call
// it after a save or a deletion to show the change.
void ProductFiltersModel::reset()
{
    qDebug() << "ProductFiltersModel::reset start";
    doSetQuery(QStringLiteral("SELECT * FROM products_filters WHERE status=0"));
    qDebug() << "ProductFiltersModel::roles: " << roleNames();
    qDebug() << "ProductFiltersModel::reset end";
}

QVariant ProductFiltersModel::data(const QModelIndex &index, int role) const
{
    qDebug() << "ProductFiltersModel::data called index: " << index << " role: " << role << " rolename: " << roleNames().value(role);
    return SqlQueryModel::data(index, role);
}

// ---------------------------------------------------------------- filter prices

ProductFilterPrices::ProductFilterPrices(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_roles.insert(Qt::UserRole + 1, "productpricegroup_id");
    m_roles.insert(Qt::UserRole + 2, "title");
    m_roles.insert(Qt::UserRole + 3, "currency_code");
    m_roles.insert(Qt::UserRole + 4, "titlecode");
    // Needs nothing but the role names above; the rows are read at once, so the list is filled
    // when the constructor returns.
    reset();
}

int ProductFilterPrices::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_entries.size();
}

int ProductFilterPrices::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roles.size();
}

QVariant ProductFilterPrices::data(const QModelIndex &index, int role) const
{
    qDebug() << "ProductFilterPrices::data index: " << index.row() << " role: " << role;
    // Guards against a row beyond the list and a role without a name; both give an invalid
    // QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size() || !m_roles.contains(role))
        return QVariant();
    const QString name = QString::fromLatin1(m_roles.value(role));
    qDebug() << "m_data[" << index.row() << "][" << name << "]: " << m_entries.at(index.row()).value(name);
    return m_entries.at(index.row()).value(name);
}

QHash<int, QByteArray> ProductFilterPrices::roleNames() const
{
    return m_roles;
}

// Reads the price groups again and puts the cost price in front. All of it lies between
// beginResetModel and endResetModel, so a failing query shortens the list but still ends the reset
// properly.
void ProductFilterPrices::reset()
{
    beginResetModel();
    m_entries.clear();
    // Builds one row; its keys have to match the role names set in the constructor. The title
    // "Cost Price" with the code EUR gives the titlecode "Cost Price (EUR)".
    auto entry = [](const QVariant &id, const QString &title, const QString &code) {
        return QVariantMap{{QStringLiteral("productpricegroup_id"), id},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("currency_code"), code},
                           {QStringLiteral("titlecode"), QStringLiteral("%1 (%2)").arg(title, code)}};
    };
    QSqlQuery client;
    // The cost price has no row of its own in productpricegroups, so it gets the id 0 and the
    // client's currency. Without a client row this entry is left out.
    if (client.exec(QStringLiteral("SELECT recurringcurrency FROM client LIMIT 1")) && client.next())
        m_entries << entry(0, QStringLiteral("Cost Price"), client.value(0).toString());
    QSqlQuery groups;
    if (groups.exec(QStringLiteral("SELECT * FROM productpricegroups WHERE status=0"))) {
        while (groups.next())
            m_entries << entry(groups.value(QStringLiteral("productpricegroup_id")),
                               groups.value(QStringLiteral("title")).toString(),
                               groups.value(QStringLiteral("currency_code")).toString());
    }
    endResetModel();
}

// Gives an empty map for an index outside the list, such as the -1 of a selection box with nothing
// chosen.
QVariantMap ProductFilterPrices::get(int index)
{
    if (index < 0 || index >= m_entries.size())
        return QVariantMap();
    return m_entries.at(index);
}

void ProductFilterPrices::dump()
{
    qDebug() << "ProductPricesModel DUMP:";
    qDebug() << "roles: " << m_roles;
    qDebug() << "m_data: " << m_entries;
}

// ---------------------------------------------------------------- report filter

ReportFilterModel::ReportFilterModel(QQuickItem *parent)
    : ProductFilterModel(parent)
{
}

// Works on m_rempty, separate from the base's m_empty, and shares the base's signal. In this class
// only the location decides the value; categories, brands and manufacturers have no part in it.
void ReportFilterModel::setEmpty(bool empty)
{
    if (m_rempty == empty)
        return;
    m_rempty = empty;
    emit emptyChanged(m_rempty);
}

// Keeps the report's location in m_rlocation and does not run the base's rebuild, so a new
// location brings new titles but no new map, JSON or count.
void ReportFilterModel::setLocation(const QString &location)
{
    if (m_rlocation == location)
        return;
    m_rlocation = location;
    emit locationChanged(m_rlocation);
    setEmpty(location.isEmpty());
    generateButtonTitle();
}

void ReportFilterModel::setButtontitle(const QString &buttontitle)
{
    if (m_rbuttontitle == buttontitle)
        return;
    m_rbuttontitle = buttontitle;
    emit buttontitleChanged(m_rbuttontitle);
}

void ReportFilterModel::setStoregroupdisplay(const QString &storegroupdisplay)
{
    if (m_rstoregroupdisplay == storegroupdisplay)
        return;
    m_rstoregroupdisplay = storegroupdisplay;
    emit storegroupdisplayChanged(m_rstoregroupdisplay);
}

void ReportFilterModel::setLocationtitle(const QString &locationtitle)
{
    if (m_rlocationtitle == locationtitle)
        return;
    m_rlocationtitle = locationtitle;
    emit locationtitleChanged(m_rlocationtitle);
}

// Builds the same kind of text as the base does for its button, from the report's own location and
// the shared id tables. It has to be called after any change to those tables, as nothing else here
// refreshes the title.
void ReportFilterModel::generateButtonTitle()
{
    QString title;
    if (m_rlocation.isEmpty()) {
        title = kAllLocations;
        setLocationtitle(kAllLocations);
    } else {
        // Empty if the scope's row is gone or its prefix is unknown. The location title is then
        // empty too, and the button shows " - None - " unless an id table adds something.
        title = locationScopeTitle(m_rlocation);
        setLocationtitle(title);
    }
    if (!m_categories.isEmpty())
        title += QStringLiteral(", Category: ") + m_categories.values().join(QStringLiteral(", "));
    if (!m_brands.isEmpty())
        title += QStringLiteral(", Brand: ") + m_brands.values().join(QStringLiteral(", "));
    if (!m_manufacturers.isEmpty())
        title += QStringLiteral(", Manufacturer: ") + m_manufacturers.values().join(QStringLiteral(", "));
    if (title.isEmpty())
        title = kNone;
    setButtontitle(title);
}

// Replaces the id tables by those of the campaign and renews the titles. A missing campaign or a
// failed query leaves an empty text, which empties the tables instead of keeping the old ones.
void ReportFilterModel::loadCampaign(int campaign_id)
{
    QString filter;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT * FROM campaigns WHERE campaign_id=:campaign_id LIMIT 1"));
    q.bindValue(QStringLiteral(":campaign_id"), campaign_id);
    if (q.exec() && q.next())
        filter = q.value(QStringLiteral("filter")).toString();
    m_categories.clear();
    m_brands.clear();
    m_manufacturers.clear();
    qDebug() << "ReportFilterModel::loadCampaign" << filter;
    const QJsonDocument doc = QJsonDocument::fromJson(filter.toUtf8());
    const QJsonObject obj = doc.isObject() ? doc.object() : QJsonObject();
    // The keys are singular here, unlike the category_ids, brand_ids and manufacturer_ids that
    // rebuildFilter writes. The value has to be a JSON string such as "2,5"; a number gives an
    // empty text and so no ids.
    const QString categories = obj.value(QStringLiteral("category_id")).toString();
    const QString brands = obj.value(QStringLiteral("brand_id")).toString();
    const QString manufacturers = obj.value(QStringLiteral("manufacturer_id")).toString();
    qDebug() << "Categories: " << categories;
    qDebug() << "Brands: " << brands;
    qDebug() << "Manufacturers: " << manufacturers;
    for (const auto &row : titlesFor(QStringLiteral("categories"), QStringLiteral("category_id"), categories))
        m_categories.insert(row.first, row.second);
    for (const auto &row : titlesFor(QStringLiteral("brands"), QStringLiteral("brand_id"), brands))
        m_brands.insert(row.first, row.second);
    for (const auto &row : titlesFor(QStringLiteral("manufacturers"), QStringLiteral("manufacturer_id"), manufacturers))
        m_manufacturers.insert(row.first, row.second);
    // Comes last because the title lists the tables filled just above.
    generateButtonTitle();
}
