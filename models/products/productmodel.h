#pragma once
#include <QHash>
// The record of one product: load by id, barcode or EPC, validate, save with
// its custom field values and prices, copy, trash; new EPCs and GTINs; image
// uploads.

#include <QDateTime>
#include <QLocale>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

class ProductCustomFieldsModel;
class ProductPricesModel;
class RavelUploader;

class ProductModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int product_id READ product_id WRITE setProduct_id NOTIFY product_idChanged)
    Q_PROPERTY(qlonglong gtin READ gtin WRITE setGtin NOTIFY gtinChanged)
    Q_PROPERTY(QString sku READ sku WRITE setSku NOTIFY skuChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(int category_id READ category_id WRITE setCategory_id NOTIFY category_idChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(int brand_id READ brand_id WRITE setBrand_id NOTIFY brand_idChanged)
    Q_PROPERTY(QString brand READ brand WRITE setBrand NOTIFY brandChanged)
    Q_PROPERTY(int manufacturer_id READ manufacturer_id WRITE setManufacturer_id NOTIFY manufacturer_idChanged)
    Q_PROPERTY(QString manufacturer READ manufacturer WRITE setManufacturer NOTIFY manufacturerChanged)
    Q_PROPERTY(QString manufacturer_partno READ manufacturer_partno WRITE setManufacturer_partno NOTIFY manufacturer_partnoChanged)
    Q_PROPERTY(QString colour1 READ colour1 WRITE setColour1 NOTIFY colour1Changed)
    Q_PROPERTY(QString colour2 READ colour2 WRITE setColour2 NOTIFY colour2Changed)
    Q_PROPERTY(double price READ price WRITE setPrice NOTIFY priceChanged)
    Q_PROPERTY(QString formattedprice READ formattedprice WRITE setFormattedprice NOTIFY formattedpriceChanged)
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(int template_id READ template_id WRITE setTemplate_id NOTIFY template_idChanged)
    Q_PROPERTY(int activetemplate_id READ activetemplate_id WRITE setActivetemplate_id NOTIFY activetemplate_idChanged)
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY jsonChanged)
    Q_PROPERTY(QDateTime created READ created WRITE setCreated NOTIFY createdChanged)
    Q_PROPERTY(QString createdby READ createdby WRITE setCreatedby NOTIFY createdbyChanged)
    Q_PROPERTY(QDateTime modified READ modified WRITE setModified NOTIFY modifiedChanged)
    Q_PROPERTY(QString modifiedby READ modifiedby WRITE setModifiedby NOTIFY modifiedbyChanged)
    Q_PROPERTY(int status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(ProductCustomFieldsModel *customfields READ customfields CONSTANT)
    Q_PROPERTY(ProductPricesModel *prices READ prices CONSTANT)
    Q_PROPERTY(bool autoload READ autoload WRITE setAutoload NOTIFY autoloadChanged)
    Q_PROPERTY(QVariantMap validationerrors READ validationerrors WRITE setValidationerrors NOTIFY validationerrorsChanged)
    Q_PROPERTY(bool unsavedchanges READ unsavedchanges WRITE setUnsavedchanges NOTIFY unsavedchangesChanged)
    Q_PROPERTY(int duplicateproduct READ duplicateproduct WRITE setDuplicateproduct NOTIFY duplicateproductChanged)
public:
    explicit ProductModel(QQuickItem *parent = nullptr);
    ~ProductModel() override;

    // EPCs for `count` new tags of this user and device that no transponder
    // carries yet, in order.
    QStringList generateNewEpcs(int count);
    // Records each EPC as a new item of the product at the same place in
    // `productIds`, at the current location, in one transaction: every row
    // or none.
    bool saveNewEpcs(const QStringList &epcs, const QVector<int> &productIds);

    int product_id() const { return m_product_id; }
    qlonglong gtin() const { return m_gtin; }
    QString sku() const { return m_sku; }
    QString title() const { return m_title; }
    QString description() const { return m_description; }
    int category_id() const { return m_category_id; }
    QString category() const { return m_category; }
    int brand_id() const { return m_brand_id; }
    QString brand() const { return m_brand; }
    int manufacturer_id() const { return m_manufacturer_id; }
    QString manufacturer() const { return m_manufacturer; }
    QString manufacturer_partno() const { return m_manufacturer_partno; }
    QString colour1() const { return m_colour1; }
    QString colour2() const { return m_colour2; }
    double price() const { return m_price; }
    QString formattedprice() const { return m_formattedprice; }
    QString image() const { return m_image; }
    int template_id() const { return m_template_id; }
    int activetemplate_id() const { return m_activetemplate_id; }
    QString json() const { return m_json; }
    QDateTime created() const { return m_created; }
    QString createdby() const { return m_createdby; }
    QDateTime modified() const { return m_modified; }
    QString modifiedby() const { return m_modifiedby; }
    int status() const { return m_status; }
    ProductCustomFieldsModel *customfields() const { return m_customfields; }
    ProductPricesModel *prices() const { return m_prices; }
    bool autoload() const { return m_autoload; }
    QVariantMap validationerrors() const { return m_validationerrors; }
    bool unsavedchanges() const { return m_unsavedchanges; }
    int duplicateproduct() const { return m_duplicateproduct; }

    // What a label prints of a product: the values load() gives, and of
    // the custom fields and price groups asked for, the value getField()
    // and the formatted amount getPricegroup() give.
    struct LabelValues
    {
        int product_id = 0;
        qlonglong gtin = 0;
        QString sku;
        QString title;
        QString description;
        QString category;
        QString brand;
        QString manufacturer;
        QString colour1;
        double price = 0;
        QString formattedprice;
        QHash<int, QString> customfields; // by productfield_id; none: ""
        QHash<int, QString> pricegroups;  // by productpricegroup_id; no live group: ""
    };
    // The label values of the stored products among `productIds`, read in
    // a few statements for the whole list. False, with what was read so
    // far, when a statement fails.
    static bool readLabelValues(const QVector<int> &productIds, const QVector<int> &customfieldIds,
                                const QVector<int> &pricegroupIds, QHash<int, LabelValues> *values);

    Q_INVOKABLE void tryUpload(const QString &filename);
    Q_INVOKABLE int getNewId();
    // The product's own value of a display-template field (the live row of
    // "templateproductfields"), "" when it has none.
    Q_INVOKABLE QString getTemplateFieldValue(int templatefield_id) const;

    // The product's own values of its display template's fields: a value
    // given since the last load, else the stored one ("" for none). Given
    // values are stored by save().
    Q_INVOKABLE QString getTemplateFieldValue(int templatefield_id);
    Q_INVOKABLE void updateTemplateFieldValue(int templatefield_id, const QString &value);

    // Builds a display template's QML for a product (the display-template
    // code registers it): json, product id, live, imports, index.
    using TemplateQmlBuilder = std::function<QVariant(const QVariant &json, int product_id, bool live, bool imports, int index)>;
    static void setTemplateQmlBuilder(const TemplateQmlBuilder &builder);

signals:
    void saveSuccessful();
    void saveFailed(QString message);
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void product_idChanged(int product_id);
    void gtinChanged(qlonglong gtin);
    void skuChanged(QString sku);
    void titleChanged(QString title);
    void descriptionChanged(QString description);
    void category_idChanged(int category_id);
    void categoryChanged(QString category);
    void brand_idChanged(int brand_id);
    void brandChanged(QString brand);
    void manufacturer_idChanged(int manufacturer_id);
    void manufacturerChanged(QString manufacturer);
    void manufacturer_partnoChanged(QString manufacturer_partno);
    void colour1Changed(QString colour1);
    void colour2Changed(QString colour2);
    void priceChanged(double price);
    void imageChanged(QString image);
    void template_idChanged(int template_id);
    void activetemplate_idChanged(int activetemplate_id);
    void jsonChanged(QString json);
    void createdChanged(QDateTime created);
    void createdbyChanged(QString createdby);
    void modifiedChanged(QDateTime modified);
    void modifiedbyChanged(QString modifiedby);
    void autoloadChanged(bool autoload);
    void statusChanged(int status);
    void validationerrorsChanged(QVariantMap validationerrors);
    void formattedpriceChanged(QString formattedprice);
    void unsavedchangesChanged(bool unsavedchanges);
    void duplicateproductChanged(int duplicateproduct);

public slots:
    void load(int product_id);
    void loadFromBarcode(const QString &barcode);
    void loadFromEpc(const QString &epc);
    void save();
    void trash();
    void getUploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void generateGtin();
    QString generateNewEpc();
    // Records a tag with this EPC as a new item of the product at the
    // current location; false when nothing was written.
    bool saveNewEpc(const QString &epc);
    QString uploadImage(const QString &imagepath, const QString &folder);
    QString uploadImage(const QString &imagepath);
    bool skuAvailable();
    QString getTemplate();

    void setProduct_id(int product_id);
    void setGtin(qlonglong gtin);
    void setSku(const QString &sku);
    void setTitle(const QString &title);
    void setDescription(const QString &description);
    void setCategory_id(int category_id);
    void setCategory(const QString &category);
    void setBrand_id(int brand_id);
    void setBrand(const QString &brand);
    void setManufacturer_id(int manufacturer_id);
    void setManufacturer(const QString &manufacturer);
    void setManufacturer_partno(const QString &manufacturer_partno);
    void setColour1(const QString &colour1);
    void setColour2(const QString &colour2);
    void setPrice(double price);
    void setImage(const QString &image);
    void setTemplate_id(int template_id);
    void setActivetemplate_id(int activetemplate_id);
    void setJson(const QString &json);
    void setAutoload(bool autoload);
    void setCreated(const QDateTime &created);
    void setCreatedby(const QString &createdby);
    void setModified(const QDateTime &modified);
    void setModifiedby(const QString &modifiedby);
    void setStatus(int status);
    void setValidationerrors(const QVariantMap &validationerrors);
    void setFormattedprice(const QString &formattedprice);
    void setUnsavedchanges(bool unsavedchanges);
    void setDuplicateproduct(int duplicateproduct);

private:
    bool storeTemplateFieldValues(int product_id, const QString &now, int user);
    QHash<int, QString> m_templateFieldValues; // given since the last load

    int barcode(const QString &code);
    void markUnsaved();
    QString epcFor(quint32 seconds) const;
    QString storedImageOfRow() const;
    // What a save would say against the SKU / GTIN, empty when nothing.
    QString skuProblem() const;
    QString gtinProblem() const;
    QString clash(const char *sql, const char *param, const QVariant &value, const char *dbError, const char *unknown,
                  const char *taken) const;
    void recheck(const QString &key, QString (ProductModel::*problem)() const);

    int m_product_id = 0;
    qlonglong m_gtin = 0;
    QString m_sku;
    QString m_title;
    QString m_description;
    int m_category_id = 0;
    QString m_category;
    int m_brand_id = 0;
    QString m_brand;
    int m_manufacturer_id = 0;
    QString m_manufacturer;
    QString m_manufacturer_partno;
    QString m_colour1;
    QString m_colour2;
    double m_price = 0;
    QString m_formattedprice;
    QString m_image;
    int m_template_id = 0;
    int m_activetemplate_id = 0;
    QString m_json;
    QDateTime m_created;
    QString m_createdby;
    QDateTime m_modified;
    QString m_modifiedby;
    int m_status = -1;
    bool m_autoload = true;
    QVariantMap m_validationerrors;
    bool m_unsavedchanges = false;
    int m_duplicateproduct = 0;

    bool m_loading = false;
    ProductCustomFieldsModel *m_customfields = nullptr;
    ProductPricesModel *m_prices = nullptr;
    RavelUploader *m_uploader = nullptr;
    QLocale m_locale;
    // The last second of this user's and device's EPCs that this record
    // stored: every second from the generation before it up to it is taken.
    QString m_epcHintPrefix;
    quint32 m_epcHint = 0;
};
