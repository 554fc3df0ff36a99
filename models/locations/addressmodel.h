/*
 * Gives QML an editable postal address and the country its code stands for. AddressModel carries
 * the country twice, as the plain country_code text and as a pointer to a CountryModel that holds
 * code and name. Properties are read through inline getters and written through slots, and change
 * signals let bindings follow. The outcome of a save is offered both as the return value of save()
 * and as the saveSuccessful and saveFailed signals.
 */
#pragma once
// The postal address of a location or an order (`addresses`), and the
// country its code names (`countries`, read only).

#include <QQuickItem>
#include <QString>

// Two values stand behind four property names: countryCode and country_code share getter, setter
// and signal, and so do countryName and country. One signal therefore serves bindings on both
// names, and a further alias needs no member of its own.
class CountryModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString countryName READ countryName WRITE setCountryName NOTIFY countryNameChanged)
    Q_PROPERTY(QString countryCode READ countryCode WRITE setCountryCode NOTIFY countryCodeChanged)
    // the same values under the names of the countries table's columns
    Q_PROPERTY(QString country_code READ countryCode WRITE setCountryCode NOTIFY countryCodeChanged)
    Q_PROPERTY(QString country READ countryName WRITE setCountryName NOTIFY countryNameChanged)

public:
    explicit CountryModel(QQuickItem *parent = nullptr);

    QString countryName() const { return m_countryName; }
    QString countryCode() const { return m_countryCode; }

signals:
    void countryNameChanged(QString countryName);
    void countryCodeChanged(QString countryCode);

public slots:
    void load(const QString &countryCode);
    void setCountryName(const QString &countryName);
    void setCountryCode(const QString &countryCode);

private:
    QString m_countryName;
    QString m_countryCode;
};

class AddressModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int address_id READ address_id WRITE setAddress_id NOTIFY address_idChanged)
    Q_PROPERTY(QString address1 READ address1 WRITE setAddress1 NOTIFY address1Changed)
    Q_PROPERTY(QString address2 READ address2 WRITE setAddress2 NOTIFY address2Changed)
    Q_PROPERTY(QString city READ city WRITE setCity NOTIFY cityChanged)
    Q_PROPERTY(QString county READ county WRITE setCounty NOTIFY countyChanged)
    Q_PROPERTY(QString country_code READ country_code WRITE setCountry_code NOTIFY country_codeChanged)
    Q_PROPERTY(CountryModel *countryModel READ countryModel WRITE setCountryModel NOTIFY countryModelChanged)
    Q_PROPERTY(QString postcode READ postcode WRITE setPostcode NOTIFY postcodeChanged)
    Q_PROPERTY(QString lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)
    Q_PROPERTY(bool unsavedchanges READ unsavedchanges WRITE setUnsavedchanges NOTIFY unsavedchangesChanged)

public:
    explicit AddressModel(QQuickItem *parent = nullptr);

    int address_id() const { return m_address_id; }
    QString address1() const { return m_address1; }
    QString address2() const { return m_address2; }
    QString city() const { return m_city; }
    QString county() const { return m_county; }
    QString country_code() const { return m_country_code; }
    // The member starts out null, so test the result before using it.
    CountryModel *countryModel() const { return m_countryModel; }
    QString postcode() const { return m_postcode; }
    QString lastError() const { return m_lastError; }
    bool unsavedchanges() const { return m_unsavedchanges; }

    // The country part of the current locale's name (en_GB gives GB).
    static QString localeCountryCode();

signals:
    void address_idChanged(int address_id);
    void address1Changed(QString address1);
    void address2Changed(QString address2);
    void cityChanged(QString city);
    void countyChanged(QString county);
    void country_codeChanged(QString country_code);
    void countryModelChanged(CountryModel *countryModel);
    void postcodeChanged(QString postcode);
    void saveSuccessful();
    void saveFailed(QString errorMsg);
    void lastErrorChanged(QString lastError);
    void unsavedchangesChanged(bool unsavedchanges);

public slots:
    void load(int address_id);
    bool save();
    void setAddress_id(int address_id);
    void setAddress1(const QString &address1);
    void setAddress2(const QString &address2);
    void setCity(const QString &city);
    void setCounty(const QString &county);
    void setCountry_code(const QString &country_code);
    void setCountryModel(CountryModel *countryModel);
    void setPostcode(const QString &postcode);
    void setLastError(const QString &lastError);
    void setUnsavedchanges(bool unsavedchanges);

private:
    // The bool result lets a bool method such as save() hand over a message and return in one
    // statement.
    bool fail(const QString &message);
    // Takes a member together with the signal that announces it, so that one routine can serve
    // several text fields. The pointer type fits signals with a single QString by value, such as
    // cityChanged(QString); declaring one of those with const QString & would stop it from
    // matching.
    void setText(QString &member, const QString &value, void (AddressModel::*changed)(QString));

    int m_address_id = 0;
    QString m_address1;
    QString m_address2;
    QString m_city;
    QString m_county;
    QString m_country_code;
    // The class declares no destructor, so the object is not deleted through this pointer; its
    // lifetime has to be held elsewhere, for instance by a parent.
    CountryModel *m_countryModel = nullptr;
    QString m_postcode;
    QString m_lastError;
    bool m_unsavedchanges = false;
};
