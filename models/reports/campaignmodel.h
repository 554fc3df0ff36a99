/*
 * Exposes one editable campaign to QML. Writable properties pair an inline getter with a setter
 * slot and a change signal, so a write made through the property system can reach the bindings.
 * Chosen locations, categories, brands and manufacturers sit outside that system, as sets of ids
 * changed by add and remove slots that emit nothing. save() returns no result and a save can wait
 * for an upload, so callers learn the outcome from saveSuccessful or saveFailed.
 */
#pragma once
// The record of one display campaign: its dates, locations, product filter,
// template and template field values, with saving, disabling, deleting,
// copying under a fresh title and a preview of its content.

#include <QDateTime>
#include <QMap>
#include <QQuickItem>
#include <QSet>
#include <QString>

// A forward declaration is enough here because the class only stores and returns a pointer; code
// that calls into the template model needs its full header.
class TemplateModel;

// As a QObject the record cannot be copied, so it is handed around by pointer. As a QQuickItem it
// belongs to the GUI thread.
class CampaignModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int campaign_id READ campaign_id WRITE setCampaign_id NOTIFY campaign_idChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QDateTime campaign_start READ campaign_start WRITE setCampaign_start NOTIFY campaign_startChanged)
    Q_PROPERTY(QDateTime campaign_end READ campaign_end WRITE setCampaign_end NOTIFY campaign_endChanged)
    Q_PROPERTY(QString campaign_start_label READ campaign_start_label WRITE setCampaign_start_label NOTIFY campaign_start_labelChanged)
    Q_PROPERTY(QString campaign_end_label READ campaign_end_label WRITE setCampaign_end_label NOTIFY campaign_end_labelChanged)
    Q_PROPERTY(QString campaign_locations_label READ campaign_locations_label WRITE setCampaign_locations_label NOTIFY campaign_locations_labelChanged)
    Q_PROPERTY(bool product_override READ product_override WRITE setProduct_override NOTIFY product_overrideChanged)
    Q_PROPERTY(bool no_start_date READ no_start_date WRITE setNo_start_date NOTIFY no_start_dateChanged)
    Q_PROPERTY(bool no_end_date READ no_end_date WRITE setNo_end_date NOTIFY no_end_dateChanged)
    Q_PROPERTY(bool all_locations READ all_locations WRITE setAll_locations NOTIFY all_locationsChanged)
    Q_PROPERTY(bool all_categories READ all_categories WRITE setAll_categories NOTIFY all_categoriesChanged)
    Q_PROPERTY(bool all_brands READ all_brands WRITE setAll_brands NOTIFY all_brandsChanged)
    Q_PROPERTY(bool all_manufacturers READ all_manufacturers WRITE setAll_manufacturers NOTIFY all_manufacturersChanged)
    Q_PROPERTY(int template_id READ template_id WRITE setTemplate_id NOTIFY template_idChanged)
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY jsonChanged)
    Q_PROPERTY(TemplateModel *templatemodel READ templatemodel CONSTANT)
    Q_PROPERTY(QDateTime created READ created NOTIFY createdChanged)
    Q_PROPERTY(QString createdby READ createdby NOTIFY createdbyChanged)
    Q_PROPERTY(QDateTime modified READ modified NOTIFY modifiedChanged)
    Q_PROPERTY(QString modifiedby READ modifiedby NOTIFY modifiedbyChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(int status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(int duplicatecampaign READ duplicatecampaign WRITE setDuplicatecampaign NOTIFY duplicatecampaignChanged)

public:
    // A parent item deletes this object along with itself; with the default nullptr there is no
    // such owner, so whoever creates it in C++ must delete it.
    explicit CampaignModel(QQuickItem *parent = nullptr);
    ~CampaignModel() override;

    // The stored form of an open start or end.
    static const char *openDate;
    // A campaign date as stored: UTC text, or the open form for a null date.
    static QString storedDate(const QDateTime &value);
    // A stored date text as a UTC date-time; null for the open form or NULL.
    static QDateTime readDate(const QVariant &value);

    // These getters return the members as they stand, with no lookup or conversion, so a new
    // object answers with the defaults given at the bottom of the class.
    int campaign_id() const { return m_campaign_id; }
    QString title() const { return m_title; }
    QDateTime campaign_start() const { return m_campaign_start; }
    QDateTime campaign_end() const { return m_campaign_end; }
    QString campaign_start_label() const { return m_campaign_start_label; }
    QString campaign_end_label() const { return m_campaign_end_label; }
    QString campaign_locations_label() const { return m_campaign_locations_label; }
    bool product_override() const { return m_product_override; }
    bool no_start_date() const { return m_no_start_date; }
    bool no_end_date() const { return m_no_end_date; }
    bool all_locations() const { return m_all_locations; }
    bool all_categories() const { return m_all_categories; }
    bool all_brands() const { return m_all_brands; }
    bool all_manufacturers() const { return m_all_manufacturers; }
    int template_id() const { return m_template_id; }
    QString json() const { return m_json; }
    // The property is CONSTANT, so QML may read this pointer once and keep it. Replacing
    // m_templatemodel later would leave bindings on the old object, with no signal to correct
    // them.
    TemplateModel *templatemodel() const { return m_templatemodel; }
    // The four audit values have no WRITE function, so QML can show them but not assign them. Code
    // that changes these members has to emit the matching signal itself.
    QDateTime created() const { return m_created; }
    QString createdby() const { return m_createdby; }
    QDateTime modified() const { return m_modified; }
    QString modifiedby() const { return m_modifiedby; }
    QString filter() const { return m_filter; }
    int status() const { return m_status; }
    int duplicatecampaign() const { return m_duplicatecampaign; }

    // Whether a save is waiting for an upload.
    bool saving() const { return m_saving; }

    // These methods are not slots, so Q_INVOKABLE is what makes them callable from QML.
    Q_INVOKABLE QString getTemplate();
    Q_INVOKABLE void updateTemplateFieldValue(int templatefield_id, QString value);
    Q_INVOKABLE QString getTemplateFieldValue(int templatefield_id);
    // A QML binding that calls one of these four tests is not run again when an id is added or
    // removed, since no change signal is tied to the sets. The caller has to ask again after a
    // change.
    Q_INVOKABLE bool hasLocation(int location_id);
    Q_INVOKABLE bool hasCategory(int category_id);
    Q_INVOKABLE bool hasBrand(int brand_id);
    Q_INVOKABLE bool hasManufacturer(int manufacturer_id);

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    // The counts are 64-bit, so an upload above 2147483647 bytes can still be reported.
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void campaign_idChanged(int campaign_id);
    void titleChanged(QString title);
    void campaign_startChanged(QDateTime campaign_start);
    void campaign_endChanged(QDateTime campaign_end);
    void product_overrideChanged(bool product_override);
    void no_start_dateChanged(bool no_start_date);
    void no_end_dateChanged(bool no_end_date);
    void template_idChanged(int template_id);
    void all_locationsChanged(bool all_locations);
    void all_categoriesChanged(bool all_categories);
    void all_brandsChanged(bool all_brands);
    void all_manufacturersChanged(bool all_manufacturers);
    void createdChanged(QDateTime created);
    void createdbyChanged(QString createdby);
    void modifiedChanged(QDateTime modified);
    void modifiedbyChanged(QString modifiedby);
    // Unlike the other property signals this one carries no value, so a handler has to read
    // filter() to get the new text.
    void filterChanged();
    void jsonChanged(QString json);
    void duplicatecampaignChanged(int duplicatecampaign);
    void statusChanged(int status);
    void campaign_start_labelChanged(QString campaign_start_label);
    void campaign_end_labelChanged(QString campaign_end_label);
    void campaign_locations_labelChanged(QString campaign_locations_label);

public slots:
    // Public slots are callable from QML without Q_INVOKABLE and can also be signal targets.
    void load(int campaign_id);
    void save();
    void cancel();
    // The bool result reaches a direct caller only; it is lost when the slot runs through a signal
    // connection.
    bool titleAvailable();
    // The add and remove slots change only the set in memory. Sets do not count repeats: after
    // addLocation(7) twice, one removeLocation(7) takes the id out, and removing an absent id does
    // nothing.
    void addLocation(int location_id) { m_locations.insert(location_id); }
    void removeLocation(int location_id) { m_locations.remove(location_id); }
    void addCategory(int category_id) { m_categories.insert(category_id); }
    void removeCategory(int category_id) { m_categories.remove(category_id); }
    void addBrand(int brand_id) { m_brands.insert(brand_id); }
    void removeBrand(int brand_id) { m_brands.remove(brand_id); }
    void addManufacturer(int manufacturer_id) { m_manufacturers.insert(manufacturer_id); }
    void removeManufacturer(int manufacturer_id) { m_manufacturers.remove(manufacturer_id); }

    // Assigning a property in QML runs its setter here. Writing the member directly bypasses the
    // setter, and bindings then stay stale unless the signal is emitted by hand.
    void setCampaign_id(int campaign_id);
    void setFilter(QString t);
    void setTitle(QString title);
    void setCampaign_start(QDateTime campaign_start);
    void setCampaign_end(QDateTime campaign_end);
    void setProduct_override(bool product_override);
    void setNo_start_date(bool no_start_date);
    void setNo_end_date(bool no_end_date);
    void setTemplate_id(int template_id);
    void setAll_locations(bool all_locations);
    void setAll_categories(bool all_categories);
    void setAll_brands(bool all_brands);
    void setAll_manufacturers(bool all_manufacturers);
    void setJson(QString json);
    void setDuplicatecampaign(int duplicatecampaign);
    void setStatus(int status);
    void setCampaign_start_label(QString campaign_start_label);
    void setCampaign_end_label(QString campaign_end_label);
    void setCampaign_locations_label(QString campaign_locations_label);

private:
    QString uploadFile(QString imagepath, QString folder);
    // The values come in as a parameter rather than from m_fieldvalues, so a caller can pass an
    // adjusted copy and leave the edited values alone. One time text and one user id serve the
    // whole call.
    bool writeRows(const QMap<int, QString> &values, const QString &now, int user, QString *error);

    int m_campaign_id = 0;
    QString m_title;
    // Default-constructed dates are null, which agrees with the starting flags m_no_start_date and
    // m_no_end_date, both true, and with the two date labels below.
    QDateTime m_campaign_start;
    QDateTime m_campaign_end;
    QString m_campaign_start_label = QStringLiteral("No Start Date");
    QString m_campaign_end_label = QStringLiteral("No End Date");
    QString m_campaign_locations_label = QStringLiteral("All Locations");
    bool m_product_override = false;
    bool m_no_start_date = true;
    bool m_no_end_date = true;
    // The four "all" flags are stored apart from the id sets, not derived from them: a new object
    // has each flag false and each set empty.
    bool m_all_locations = false;
    bool m_all_categories = false;
    bool m_all_brands = false;
    bool m_all_manufacturers = false;
    int m_template_id = 0;
    QString m_json;
    TemplateModel *m_templatemodel = nullptr;
    QDateTime m_created;
    QString m_createdby;
    QDateTime m_modified;
    QString m_modifiedby;
    QString m_filter;
    int m_status = 0;
    int m_duplicatecampaign = 0;

    // QSet has no dependable iteration order, so code that needs the ids in a stable order must
    // sort them.
    QSet<int> m_locations;
    QSet<int> m_categories;
    QSet<int> m_brands;
    QSet<int> m_manufacturers;
    // Keyed by template field id, with one text per field: inserting a second value for an id
    // replaces the first. Iteration runs in ascending id order.
    QMap<int, QString> m_fieldvalues;

    // Backs saving(), which is neither a property nor invokable, so QML cannot bind to it or call
    // it.
    bool m_saving = false;
};
