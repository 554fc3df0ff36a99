/*
 * Holds product criteria as Qt properties that QML can bind to, and turns them into derived text,
 * removable entries and SQL fragments. Criteria enter through the property setters, the add and
 * remove calls, or a load. rebuildFilter() then derives the description, titles, active entries
 * and match count from them, so those outputs are only as fresh as its last run. The query
 * functions return text for a larger statement and rely on the table alias that statement uses.
 * The report variant inherits the criteria but keeps second copies of its scope and title fields,
 * which hide the inherited ones instead of overriding them.
 */
#pragma once
// Product filters: one set of criteria (ProductFilterModel), its active
// criteria as removable entries, the saved filters, the prices a price range
// can apply to, and the report filter with its own location scope and titles.

#include <QAbstractTableModel>
#include <QDate>
#include <QMap>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>

#include "app/core/sqlquerymodel.h"

// List of the criteria in force, one QVariantMap per entry. It is defined ahead of
// ProductFilterModel because that class exposes a pointer to it as a property, and Qt's automatic
// registration of such pointers needs the complete type.
class ProductActiveFiltersModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int totalfilters READ totalfilters WRITE setTotalfilters NOTIFY totalfiltersChanged)
public:
    explicit ProductActiveFiltersModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Unlike QAbstractItemModel::data, this override gives the role no default. C++ code that
    // holds this type has to name one, as in data(index, Qt::DisplayRole), while a call through a
    // base class pointer still gets the default.
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Returns a stored number, not the size of m_entries. Code that changes the entries therefore
    // has to bring this number along through setTotalfilters(), or bindings on totalfilters keep
    // showing the old count.
    int totalfilters() const { return m_totalfilters; }

signals:
    void totalfiltersChanged(int totalfilters);

public slots:
    // Both arguments are QVariant so that QML can pass numbers or strings.
    // ProductFilterModel::removeFilter() takes its id as a QString, so an id that can be written
    // as a string and read back unchanged fits both sides.
    void addFilter(QVariant activefilter_id, QVariant title);
    // Works on the displayed entry, not on the criterion behind it. Since rebuildFilter() writes
    // the entries anew from the criteria, an entry removed only here comes back at the next
    // rebuild; ProductFilterModel::removeFilter() is the call on the criteria side.
    void removeFilter(QVariant activefilter_id);
    void setTotalfilters(int totalfilters);

private:
    // Ids are compared as variants, so their type matters: Qt 5 converts between the number 5 and
    // the string "5" when comparing, while Qt 6 treats them as different. Use one form for an id
    // when adding it and when looking it up.
    int lastIndexOf(const QVariant &id) const;
    QHash<int, QByteArray> m_roles;
    // Row order is list order. Inserts and removals need the matching begin/end calls of
    // QAbstractItemModel around them, because attached views track rows by position.
    QList<QVariantMap> m_entries;
    int m_totalfilters = 0;
};

class ProductFilterModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int filter_id READ filter_id WRITE setFilter_id NOTIFY filter_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QVariantMap filtermap READ filtermap WRITE setFiltermap NOTIFY filtermapChanged)
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY jsonChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString searchstring READ searchstring WRITE setSearchstring NOTIFY searchstringChanged)
    Q_PROPERTY(QVariantList category_ids READ category_ids WRITE setCategory_ids NOTIFY category_idsChanged)
    Q_PROPERTY(QVariantList brand_ids READ brand_ids WRITE setBrand_ids NOTIFY brand_idsChanged)
    Q_PROPERTY(QVariantList manufacturer_ids READ manufacturer_ids WRITE setManufacturer_ids NOTIFY manufacturer_idsChanged)
    Q_PROPERTY(QString categoriestitle READ categoriestitle WRITE setCategoriestitle NOTIFY categoriestitleChanged)
    Q_PROPERTY(QString brandstitle READ brandstitle WRITE setBrandstitle NOTIFY brandstitleChanged)
    Q_PROPERTY(QString manufacturerstitle READ manufacturerstitle WRITE setManufacturerstitle NOTIFY manufacturerstitleChanged)
    Q_PROPERTY(int pricegroup READ pricegroup WRITE setPricegroup NOTIFY pricegroupChanged)
    Q_PROPERTY(QString pricemin READ pricemin WRITE setPricemin NOTIFY priceminChanged)
    Q_PROPERTY(QString pricemax READ pricemax WRITE setPricemax NOTIFY pricemaxChanged)
    Q_PROPERTY(bool instock READ instock WRITE setInstock NOTIFY instockChanged)
    Q_PROPERTY(bool instockany READ instockany WRITE setInstockany NOTIFY instockanyChanged)
    Q_PROPERTY(QString searchskutype READ searchskutype WRITE setSearchskutype NOTIFY searchskutypeChanged)
    Q_PROPERTY(QString searchskustring READ searchskustring WRITE setSearchskustring NOTIFY searchskustringChanged)
    Q_PROPERTY(QString searchgtintype READ searchgtintype WRITE setSearchgtintype NOTIFY searchgtintypeChanged)
    Q_PROPERTY(QString searchgtinstring READ searchgtinstring WRITE setSearchgtinstring NOTIFY searchgtinstringChanged)
    Q_PROPERTY(QString searchtitletype READ searchtitletype WRITE setSearchtitletype NOTIFY searchtitletypeChanged)
    Q_PROPERTY(QString searchtitlestring READ searchtitlestring WRITE setSearchtitlestring NOTIFY searchtitlestringChanged)
    Q_PROPERTY(QString searchfield READ searchfield WRITE setSearchfield NOTIFY searchfieldChanged)
    Q_PROPERTY(QString searchfieldtype READ searchfieldtype WRITE setSearchfieldtype NOTIFY searchfieldtypeChanged)
    Q_PROPERTY(QString searchfieldstring READ searchfieldstring WRITE setSearchfieldstring NOTIFY searchfieldstringChanged)
    Q_PROPERTY(QString stockyoungerdays READ stockyoungerdays WRITE setStockyoungerdays NOTIFY stockyoungerdaysChanged)
    Q_PROPERTY(QDate stockyoungerdate READ stockyoungerdate WRITE setStockyoungerdate NOTIFY stockyoungerdateChanged)
    Q_PROPERTY(QString stockolderdays READ stockolderdays WRITE setStockolderdays NOTIFY stockolderdaysChanged)
    Q_PROPERTY(QDate stockolderdate READ stockolderdate WRITE setStockolderdate NOTIFY stockolderdateChanged)
    Q_PROPERTY(bool empty READ empty WRITE setEmpty NOTIFY emptyChanged)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(QString locationtitle READ locationtitle WRITE setLocationtitle NOTIFY locationtitleChanged)
    Q_PROPERTY(QString buttontitle READ buttontitle WRITE setButtontitle NOTIFY buttontitleChanged)
    Q_PROPERTY(QString storegroupdisplay READ storegroupdisplay WRITE setStoregroupdisplay NOTIFY storegroupdisplayChanged)
    Q_PROPERTY(QDate rangestart READ rangestart WRITE setRangestart NOTIFY rangestartChanged)
    Q_PROPERTY(QDate rangeend READ rangeend WRITE setRangeend NOTIFY rangeendChanged)
    Q_PROPERTY(int matchingproducts READ matchingproducts NOTIFY matchingproductsChanged)
    Q_PROPERTY(int matchingproduct_id READ matchingproduct_id NOTIFY matchingproduct_idChanged)
    Q_PROPERTY(bool manualupdatesignal READ manualupdatesignal WRITE setManualupdatesignal NOTIFY manualupdatesignalChanged)
    Q_PROPERTY(bool synceddates READ synceddates WRITE setSynceddates NOTIFY synceddatesChanged)
    Q_PROPERTY(ProductActiveFiltersModel *activefilters READ activefilters CONSTANT)
public:
    // Several plain members, such as m_filter_id, m_pricegroup, m_instock and m_empty, have no
    // initializer in the class. The constructor has to set them before anything reads them,
    // including a setter that compares old and new values.
    explicit ProductFilterModel(QQuickItem *parent = nullptr);
    ~ProductFilterModel() override;

    int filter_id() const { return m_filter_id; }
    QString title() const { return m_title; }
    // Returns a copy, as the list getters below do. Changing the returned map or list leaves the
    // filter untouched and emits nothing; a change has to go back through the setter.
    QVariantMap filtermap() const { return m_filtermap; }
    QString json() const { return m_json; }
    QString description() const { return m_description; }
    QString searchstring() const { return m_searchstring; }
    QVariantList category_ids() const { return m_category_ids; }
    QVariantList brand_ids() const { return m_brand_ids; }
    QVariantList manufacturer_ids() const { return m_manufacturer_ids; }
    QString categoriestitle() const { return m_categoriestitle; }
    QString brandstitle() const { return m_brandstitle; }
    QString manufacturerstitle() const { return m_manufacturerstitle; }
    int pricegroup() const { return m_pricegroup; }
    // The price bounds are text and need converting before they are compared as amounts. Compared
    // as strings, "100" sorts before "20".
    QString pricemin() const { return m_pricemin; }
    QString pricemax() const { return m_pricemax; }
    bool instock() const { return m_instock; }
    bool instockany() const { return m_instockany; }
    QString searchskutype() const { return m_searchskutype; }
    QString searchskustring() const { return m_searchskustring; }
    QString searchgtintype() const { return m_searchgtintype; }
    QString searchgtinstring() const { return m_searchgtinstring; }
    QString searchtitletype() const { return m_searchtitletype; }
    QString searchtitlestring() const { return m_searchtitlestring; }
    QString searchfield() const { return m_searchfield; }
    QString searchfieldtype() const { return m_searchfieldtype; }
    QString searchfieldstring() const { return m_searchfieldstring; }
    QString stockyoungerdays() const { return m_stockyoungerdays; }
    QDate stockyoungerdate() const { return m_stockyoungerdate; }
    QString stockolderdays() const { return m_stockolderdays; }
    QDate stockolderdate() const { return m_stockolderdate; }
    bool empty() const { return m_empty; }
    QString location() const { return m_location; }
    QString locationtitle() const { return m_locationtitle; }
    QString buttontitle() const { return m_buttontitle; }
    QString storegroupdisplay() const { return m_storegroupdisplay; }
    QDate rangestart() const { return m_rangestart; }
    QDate rangeend() const { return m_rangeend; }
    int matchingproducts() const { return m_matchingproducts; }
    int matchingproduct_id() const { return m_matchingproduct_id; }
    bool manualupdatesignal() const { return m_manualupdatesignal; }
    bool synceddates() const { return m_synceddates; }
    // The property is CONSTANT, so a binding reads the pointer once and is never told of a
    // replacement. Updates must change the contents of this one model and not swap in another. The
    // filter keeps the pointer, so callers must not delete it.
    ProductActiveFiltersModel *activefilters() const { return m_activefilters; }

    // Rewrites the map, the text, the titles, the active entries, emptiness
    // and the match count from the criteria.
    void rebuildFilter();

    Q_INVOKABLE void dumpValues();
    Q_INVOKABLE bool productMatchesFilter(int product_id);
    // The title comes with the id because the category table maps one to the other, and the
    // filter's texts need a name to show. setCategory_ids() receives ids alone, so the titles have
    // to come from somewhere else on that path.
    Q_INVOKABLE void addCategory(int id, QString title);
    Q_INVOKABLE void removeCategory(int id);
    Q_INVOKABLE bool hasCategory(int id);
    Q_INVOKABLE void addBrand(int id, QString title);
    Q_INVOKABLE void removeBrand(int id);
    Q_INVOKABLE bool hasBrand(int id);
    Q_INVOKABLE void addManufacturer(int id, QString title);
    Q_INVOKABLE void removeManufacturer(int id);
    Q_INVOKABLE bool hasManufacturer(int id);
    // Takes the id of an entry in activefilters and not a database id, unlike the
    // removeCategory(), removeBrand() and removeManufacturer() calls above.
    Q_INVOKABLE void removeFilter(QString activefilter_id);
    // The prefix is the table alias used by the statement that receives the returned text. It has
    // to match that statement: if the quantity table is aliased as "sq" there, pass "sq", or the
    // column reference will not resolve.
    Q_INVOKABLE QString queryQuantity_ids(QString prefix);
    // A separate overload, so QML can leave the argument out. queryQuantity_ids() equals
    // queryQuantity_ids("q"); the location, device and product versions below fall back to "l",
    // "d" and "p" in the same way.
    Q_INVOKABLE QString queryQuantity_ids() { return queryQuantity_ids(QStringLiteral("q")); }
    Q_INVOKABLE QString queryLocation_ids(QString prefix);
    Q_INVOKABLE QString queryLocation_ids() { return queryLocation_ids(QStringLiteral("l")); }
    Q_INVOKABLE QString queryDevice_ids(QString prefix);
    Q_INVOKABLE QString queryDevice_ids() { return queryDevice_ids(QStringLiteral("d")); }
    Q_INVOKABLE QString queryProduct_ids(QString prefix);
    Q_INVOKABLE QString queryProduct_ids() { return queryProduct_ids(QStringLiteral("p")); }

    // Display title of a location scope; empty when it names nothing.
    static QString locationScopeTitle(const QString &scope);
    // Clause on `prefix`.location_id / quantity_id / device_id for a scope.
    static QString locationClause(const QString &scope, const QString &prefix);
    static QString quantityClause(const QString &scope, const QString &prefix);
    static QString deviceClause(const QString &scope, const QString &prefix);

signals:
    // save() returns nothing, so its outcome can only be learned from this signal and the next.
    // Connect to them before calling save(), since a direct emission during the call would
    // otherwise be missed.
    void saveSuccessful();
    void saveFailed(QString message);
    // Carries no data, so a receiver reads the state back from the filter. Without parameters it
    // can also be connected straight to slots such as ProductFiltersModel::reset().
    void filterUpdated();
    void filterRemoved();
    void filter_idChanged(int filter_id);
    void titleChanged(QString title);
    void filtermapChanged(QVariantMap filtermap);
    void jsonChanged(QString json);
    void descriptionChanged(QString description);
    void searchstringChanged(QString searchstring);
    void category_idsChanged(QVariantList category_ids);
    void brand_idsChanged(QVariantList brand_ids);
    void manufacturer_idsChanged(QVariantList manufacturer_ids);
    void categoriestitleChanged(QString categoriestitle);
    void brandstitleChanged(QString brandstitle);
    void manufacturerstitleChanged(QString manufacturerstitle);
    void pricegroupChanged(int pricegroup);
    void priceminChanged(QString pricemin);
    void pricemaxChanged(QString pricemax);
    void instockChanged(bool instock);
    void instockanyChanged(bool instockany);
    void searchskutypeChanged(QString searchskutype);
    void searchskustringChanged(QString searchskustring);
    void searchgtintypeChanged(QString searchgtintype);
    void searchgtinstringChanged(QString searchgtinstring);
    void searchtitletypeChanged(QString searchtitletype);
    void searchtitlestringChanged(QString searchtitlestring);
    void searchfieldChanged(QString searchfield);
    void searchfieldtypeChanged(QString searchfieldtype);
    void searchfieldstringChanged(QString searchfieldstring);
    void stockyoungerdaysChanged(QString stockyoungerdays);
    void stockyoungerdateChanged(QDate stockyoungerdate);
    void stockolderdaysChanged(QString stockolderdays);
    void stockolderdateChanged(QDate stockolderdate);
    void emptyChanged(bool empty);
    void locationChanged(QString location);
    void locationtitleChanged(QString locationtitle);
    void buttontitleChanged(QString buttontitle);
    void storegroupdisplayChanged(QString storegroupdisplay);
    void rangestartChanged(QDate rangestart);
    void rangeendChanged(QDate rangeend);
    void matchingproductsChanged(int matchingproducts);
    void matchingproduct_idChanged(int matchingproduct_id);
    void manualupdatesignalChanged(bool manualupdatesignal);
    void synceddatesChanged(bool synceddates);

public slots:
    // Because save is overloaded, a pointer-based connect needs qOverload<bool>() or qOverload<>()
    // to pick one. The version without arguments is the non-silent one.
    void save(bool silent);
    void save() { save(false); }
    void load(int filter_id);
    void clear();
    void trash();
    void emitUpdateSignal();
    void parseJson(QString json);
    void loadCampaign(int campaign_id);
    void setFilter_id(int filter_id);
    void setTitle(const QString &title);
    void setFiltermap(const QVariantMap &filtermap);
    void setJson(const QString &json);
    void setDescription(const QString &description);
    void setSearchstring(const QString &searchstring);
    void setCategory_ids(const QVariantList &category_ids);
    void setBrand_ids(const QVariantList &brand_ids);
    void setManufacturer_ids(const QVariantList &manufacturer_ids);
    void setCategoriestitle(const QString &categoriestitle);
    void setBrandstitle(const QString &brandstitle);
    void setManufacturerstitle(const QString &manufacturerstitle);
    void setPricegroup(int pricegroup);
    void setPricemin(const QString &pricemin);
    void setPricemax(const QString &pricemax);
    void setInstock(bool instock);
    void setInstockany(bool instockany);
    void setSearchskutype(const QString &searchskutype);
    void setSearchskustring(const QString &searchskustring);
    void setSearchgtintype(const QString &searchgtintype);
    void setSearchgtinstring(const QString &searchgtinstring);
    void setSearchtitletype(const QString &searchtitletype);
    void setSearchtitlestring(const QString &searchtitlestring);
    void setSearchfield(const QString &searchfield);
    void setSearchfieldtype(const QString &searchfieldtype);
    void setSearchfieldstring(const QString &searchfieldstring);
    void setStockyoungerdays(const QString &stockyoungerdays);
    void setStockyoungerdate(const QDate &stockyoungerdate);
    void setStockolderdays(const QString &stockolderdays);
    void setStockolderdate(const QDate &stockolderdate);
    void setEmpty(bool empty);
    void setLocation(const QString &location);
    void setLocationtitle(const QString &locationtitle);
    void setButtontitle(const QString &buttontitle);
    void setStoregroupdisplay(const QString &storegroupdisplay);
    void setRangestart(const QDate &rangestart);
    void setRangeend(const QDate &rangeend);
    // matchingproducts and matchingproduct_id have no WRITE accessor, so QML cannot assign to
    // them. Their setters are still public slots and can be called by name, but a value set that
    // way is replaced when the count is next derived.
    void setMatchingproducts(int matchingproducts);
    void setMatchingproduct_id(int matchingproduct_id);
    void setManualupdatesignal(bool manualupdatesignal);
    void setSynceddates(bool synceddates);
    // Assigning rangestart or rangeend from QML goes to setRangestart() or setRangeend(), the
    // WRITE accessors of those properties. The two Sync variants are separate entry points that a
    // caller has to name.
    void setRangestartSync(const QDate &rangestart);
    void setRangeendSync(const QDate &rangeend);

protected:
    // Id to title, with one title per id. A QMap iterates in key order, so categories added as 9
    // and then 4 are visited as 4, 9, whereas a list such as m_category_ids keeps the order in
    // which it was filled. Do not pair the two by position. Subclasses can reach these tables but
    // not the private id lists, so a direct write here leaves the list behind; addCategory() and
    // its siblings take both id and title.
    QMap<int, QString> m_categories;
    QMap<int, QString> m_brands;
    QMap<int, QString> m_manufacturers;
    bool m_matchesall = true;

private:
    // Shared wording for criteria that come as a field, a comparison type and a text, such as
    // searchfield, searchfieldtype and searchfieldstring. It is const and only returns text. The
    // three parameters have the same type, so a wrong order goes unnoticed by the compiler.
    QString describeCondition(const QString &field, const QString &type, const QString &text) const;
    void setEmptyState(bool empty);
    // Changes a title table and its id list together, so that both describe the same selection.
    // The caller has to pass a matching pair, for example m_brands with m_brand_ids; a mixed pair
    // would still compile. Nothing in the arguments names the criterion, so the caller is the one
    // who knows which changed signal applies.
    void addTo(QMap<int, QString> &table, QVariantList &ids, int id, const QString &title);
    // Counterpart of addTo() with the same need for a matching pair. An id left in only one of the
    // two would make the selection and its titles disagree.
    void removeFrom(QMap<int, QString> &table, QVariantList &ids, int id);

    int m_filter_id;
    QString m_title;
    QVariantMap m_filtermap;
    QString m_json;
    QString m_description;
    QString m_searchstring;
    QVariantList m_category_ids;
    QVariantList m_brand_ids;
    QVariantList m_manufacturer_ids;
    QString m_categoriestitle;
    QString m_brandstitle;
    QString m_manufacturerstitle;
    int m_pricegroup;
    QString m_pricemin;
    QString m_pricemax;
    bool m_instock;
    bool m_instockany;
    QString m_searchskutype;
    QString m_searchskustring;
    QString m_searchgtintype;
    QString m_searchgtinstring;
    QString m_searchtitletype;
    QString m_searchtitlestring;
    QString m_searchfield;
    QString m_searchfieldtype;
    QString m_searchfieldstring;
    // The day count is text while the related date is a QDate, and the two are stored separately.
    // Setting one field does not by itself alter the other, so code that changes either has to
    // consider both.
    QString m_stockyoungerdays;
    QDate m_stockyoungerdate;
    QString m_stockolderdays;
    QDate m_stockolderdate;
    bool m_empty;
    QString m_location;
    QString m_locationtitle;
    QString m_buttontitle;
    QString m_storegroupdisplay;
    // A default-constructed QDate is null: isValid() is false and toString() gives an empty
    // string. Test the range dates and the stock dates before building text or SQL from them.
    QDate m_rangestart;
    QDate m_rangeend;
    int m_matchingproducts;
    int m_matchingproduct_id;
    bool m_manualupdatesignal;
    bool m_synceddates;
    // Null until the constructor assigns it. Code that runs during construction, including setters
    // that lead to a rebuild, must not use it before then.
    ProductActiveFiltersModel *m_activefilters = nullptr;
};

// The live saved filters.
class ProductFiltersModel : public SqlQueryModel
{
    Q_OBJECT
public:
    explicit ProductFiltersModel(QObject *parent = nullptr);
    // The only model function replaced here; row handling stays with SqlQueryModel, and the class
    // adds no storage of its own. The role has no default, so C++ callers of this type must pass
    // one.
    QVariant data(const QModelIndex &index, int role) const override;
public slots:
    // A slot without parameters, so the filter's filterUpdated() and filterRemoved() signals can
    // be connected to it directly to refresh the list after a change.
    void reset();
};

// The prices a filter's price range can apply to: the cost price and each
// live price group.
class ProductFilterPrices : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ProductFilterPrices(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Gives QML a whole row as a map by plain row number, without a QModelIndex or role numbers.
    // The map is a copy, so edits to it do not reach the model.
    Q_INVOKABLE QVariantMap get(int index);
    Q_INVOKABLE void dump();

public slots:
    // The rows are held in m_entries and not read live, so a change to the price groups does not
    // show until the entries are filled again. Row numbers kept from before a refill may then
    // point to another price.
    void reset();

private:
    // Views ask for the role names when they take up a model, so this table has to be complete
    // before the model is handed to one.
    QHash<int, QByteArray> m_roles;
    QList<QVariantMap> m_entries;
};

// A product filter for report pages with its own location scope and titles.
class ReportFilterModel : public ProductFilterModel
{
    Q_OBJECT
    Q_PROPERTY(bool empty READ empty WRITE setEmpty NOTIFY emptyChanged)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(QString locationtitle READ locationtitle WRITE setLocationtitle NOTIFY locationtitleChanged)
    Q_PROPERTY(QString buttontitle READ buttontitle WRITE setButtontitle NOTIFY buttontitleChanged)
    Q_PROPERTY(QString storegroupdisplay READ storegroupdisplay WRITE setStoregroupdisplay NOTIFY storegroupdisplayChanged)
public:
    explicit ReportFilterModel(QQuickItem *parent = nullptr);

    // This getter and the next four hide the base versions, which are not virtual, so the static
    // type decides which field is read. With m_location "A" and m_rlocation "B", location() on a
    // ReportFilterModel returns "B", but through a ProductFilterModel pointer, or inside base
    // class code, it returns "A". QML looks up properties from the most derived class and gets
    // "B".
    bool empty() const { return m_rempty; }
    QString location() const { return m_rlocation; }
    QString locationtitle() const { return m_rlocationtitle; }
    QString buttontitle() const { return m_rbuttontitle; }
    QString storegroupdisplay() const { return m_rstoregroupdisplay; }

signals:
    // These are signals separate from the base ones of the same name. A connection to
    // &ProductFilterModel::locationChanged does not fire when this class emits its own
    // locationChanged, so connect to the one whose field is of interest.
    void emptyChanged(bool empty);
    void locationChanged(QString location);
    void buttontitleChanged(QString buttontitle);
    void storegroupdisplayChanged(QString storegroupdisplay);
    void locationtitleChanged(QString locationtitle);

public slots:
    // Hides the base slot and does not override it. A direct C++ call through a ProductFilterModel
    // pointer runs the base version, while a call by name from QML finds this one.
    void loadCampaign(int campaign_id);
    void generateButtonTitle();
    // The setters from here on hide base setters in the same way. Base methods such as clear() or
    // parseJson() are compiled against the base setters, so they cannot reach the fields below by
    // calling setEmpty() or setLocation(); the report fields have to be updated from this class.
    void setEmpty(bool empty);
    void setLocation(const QString &location);
    void setButtontitle(const QString &buttontitle);
    void setStoregroupdisplay(const QString &storegroupdisplay);
    void setLocationtitle(const QString &locationtitle);

private:
    // Kept apart from the base's m_empty, so one object can hold two different answers. Which one
    // a caller sees depends on the type through which it asks.
    bool m_rempty = true;
    QString m_rlocation;
    QString m_rlocationtitle;
    // Shown until a title is set; the spaces and dashes are part of the text, so a comparison
    // against it has to include them. The location fields start as empty strings, matching a
    // filter that has no scope yet.
    QString m_rbuttontitle = QStringLiteral(" - None - ");
    QString m_rstoregroupdisplay = QStringLiteral("Total");
};
