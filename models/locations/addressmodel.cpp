/*
 * Holds one address with its country, reads and writes it in the addresses table and announces
 * changes by signals. Loading or saving clears the unsaved flag, while an edit through the text
 * setters or setCountry_code raises it. The country goes through CountryModel, which keeps a code
 * only if the countries table has it, and save takes the code from there rather than from
 * m_country_code. An id of 0 marks an address that has no row yet, so save inserts it.
 */
#include "addressmodel.h"

#include "app/core/database.h"
#include "app/core/sessionstate.h"
#include "app/core/ravelclock.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

// ---- CountryModel ----

CountryModel::CountryModel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

// The held code is cleared first and refilled only from a found row, so an unknown code or a
// failed query ends with both code and name empty.
void CountryModel::load(const QString &countryCode)
{
    m_countryCode.clear();
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT country_code, country FROM countries WHERE country_code = :code LIMIT 1"));
    query.bindValue(QStringLiteral(":code"), countryCode);
    if (query.exec() && query.next()) {
        m_countryCode = query.value(0).toString();
        // The name is set before countryCodeChanged goes out, so a slot on that signal already
        // reads the matching name.
        setCountryName(query.value(1).toString());
    }
    if (m_countryCode.isEmpty())
        setCountryName(QString());
    else
        emit countryCodeChanged(m_countryCode);
}

void CountryModel::setCountryName(const QString &countryName)
{
    if (m_countryName == countryName)
        return;
    m_countryName = countryName;
    emit countryNameChanged(countryName);
}

void CountryModel::setCountryCode(const QString &countryCode)
{
    // Compares with the code that was found, not the one last asked for: an unknown code is looked
    // up again on each call.
    if (m_countryCode != countryCode)
        load(countryCode);
}

// ---- AddressModel ----

AddressModel::AddressModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_countryModel(new CountryModel(this))
{
    // A new address starts with the locale's country. The member is written directly, since
    // setCountry_code would mark the untouched address as unsaved.
    const QString code = localeCountryCode();
    m_countryModel->load(code);
    m_country_code = code;
}

QString AddressModel::localeCountryCode()
{
    // "en_GB" gives "GB", the two characters from index 3; the plain "C" locale is too short and
    // gives an empty code.
    return QLocale().name().mid(3, 2);
}

void AddressModel::load(int address_id)
{
    // Fields are emptied before the query so that a missing row leaves a blank address, not the
    // previous one's text under the new id.
    m_address_id = address_id;
    m_address1.clear();
    m_address2.clear();
    m_city.clear();
    m_county.clear();
    m_country_code.clear();
    m_postcode.clear();

    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT address1, address2, city, county, country_code, postcode "
                                 "FROM addresses WHERE address_id = :address_id LIMIT 1"));
    query.bindValue(QStringLiteral(":address_id"), address_id);
    if (query.exec() && query.next()) {
        m_address1 = query.value(0).toString();
        m_address2 = query.value(1).toString();
        m_city = query.value(2).toString();
        m_county = query.value(3).toString();
        m_country_code = query.value(4).toString();
        m_postcode = query.value(5).toString();
    }
    m_countryModel->load(m_country_code);

    // Signals wait until the fields and the country are all in place, so a slot that reads a
    // second field does not see the old address.
    emit address1Changed(m_address1);
    emit address2Changed(m_address2);
    emit cityChanged(m_city);
    emit countyChanged(m_county);
    emit countryModelChanged(m_countryModel);
    emit country_codeChanged(m_country_code);
    emit postcodeChanged(m_postcode);
    // Comes last: a slot that writes a value back through a setter during the signals above would
    // otherwise leave the freshly loaded address marked unsaved.
    setUnsavedchanges(false);
}

// Stores the text before saveFailed, so its slots can read lastError. The same failure twice emits
// saveFailed twice but lastErrorChanged once. Returns false so that save can return the call
// itself.
bool AddressModel::fail(const QString &message)
{
    setLastError(message);
    emit saveFailed(message);
    return false;
}

bool AddressModel::save()
{
    // Taken once, so a new row gets identical created and modified times.
    const QString now = RavelClock::storedNow();
    const QString code = m_countryModel ? m_countryModel->countryCode() : QString();
    if (code.isEmpty())
        return fail(QStringLiteral("Address was missing a country"));

    // Fixed before the query runs, because m_address_id changes after an insert while the choice
    // is still needed.
    const bool insert = m_address_id == 0;
    QSqlQuery query;
    if (insert)
        query.prepare(QStringLiteral(
            "INSERT INTO addresses (address1, address2, city, county, country_code, postcode, status, "
            "created, createdby, modified, modifiedby) VALUES (:address1, :address2, :city, :county, "
            ":country_code, :postcode, 0, :created, :createdby, :modified, :modifiedby)"));
    else
        query.prepare(QStringLiteral(
            "UPDATE addresses SET address1 = :address1, address2 = :address2, city = :city, county = :county, "
            "country_code = :country_code, postcode = :postcode, modified = :modified, "
            "modifiedby = :modifiedby, status = 0 WHERE address_id = :address_id"));
    const int user = SessionState::userId();
    query.bindValue(QStringLiteral(":address1"), m_address1);
    query.bindValue(QStringLiteral(":address2"), m_address2);
    query.bindValue(QStringLiteral(":city"), m_city);
    query.bindValue(QStringLiteral(":county"), m_county);
    query.bindValue(QStringLiteral(":country_code"), code);
    query.bindValue(QStringLiteral(":postcode"), m_postcode);
    query.bindValue(QStringLiteral(":modified"), now);
    query.bindValue(QStringLiteral(":modifiedby"), user);
    // The UPDATE has no created placeholders, so the creation time and user of an existing row
    // stay as they were.
    if (insert) {
        query.bindValue(QStringLiteral(":created"), now);
        query.bindValue(QStringLiteral(":createdby"), user);
    } else {
        query.bindValue(QStringLiteral(":address_id"), m_address_id);
    }
    // A failure leaves the id and the unsaved flag alone: a new address keeps id 0 and the next
    // attempt inserts again.
    if (!query.exec()) {
        qDebug() << query.lastQuery() << query.lastError().text();
        return fail(Database::failureText(QStringLiteral("Address was unable to be saved to the database")));
    }
    qDebug() << query.lastQuery() << "query succeeded!";
    // Taking over the new id makes the next save an update: id 0 inserts, say, row 17, and the
    // save after it changes row 17 instead of adding a second one.
    if (insert)
        m_address_id = query.lastInsertId().toInt();
    qDebug() << "Save Address Attempted";
    emit address_idChanged(m_address_id);
    setUnsavedchanges(false);
    emit saveSuccessful();
    return true;
}

// Changes only which row save writes to; the fields stay and nothing is read. load is the call
// that fetches a row.
void AddressModel::setAddress_id(int address_id)
{
    if (m_address_id == address_id)
        return;
    m_address_id = address_id;
    emit address_idChanged(address_id);
}

// Shared body of the text setters: `member` is the field to change and `changed` its signal. An
// equal value returns early, which stops two-way bindings from looping and keeps an unchanged
// address from being marked unsaved.
void AddressModel::setText(QString &member, const QString &value, void (AddressModel::*changed)(QString))
{
    if (member == value)
        return;
    member = value;
    emit(this->*changed)(value);
    setUnsavedchanges(true);
}

void AddressModel::setAddress1(const QString &v) { setText(m_address1, v, &AddressModel::address1Changed); }
void AddressModel::setAddress2(const QString &v) { setText(m_address2, v, &AddressModel::address2Changed); }
void AddressModel::setCity(const QString &v) { setText(m_city, v, &AddressModel::cityChanged); }
void AddressModel::setCounty(const QString &v) { setText(m_county, v, &AddressModel::countyChanged); }
void AddressModel::setPostcode(const QString &v) { setText(m_postcode, v, &AddressModel::postcodeChanged); }

void AddressModel::setCountry_code(const QString &country_code)
{
    if (m_country_code == country_code)
        return;
    // The code is kept as given even if the countries table lacks it; the country model is then
    // empty and save refuses the address.
    m_country_code = country_code;
    emit country_codeChanged(country_code);
    m_countryModel->load(country_code);
    setUnsavedchanges(true);
}

void AddressModel::setCountryModel(CountryModel *countryModel)
{
    // Null is refused because load and setCountry_code use the pointer unchecked.
    if (m_countryModel == countryModel || !countryModel)
        return;
    m_countryModel = countryModel;
    emit countryModelChanged(countryModel);
}

void AddressModel::setLastError(const QString &lastError)
{
    if (m_lastError == lastError)
        return;
    m_lastError = lastError;
    emit lastErrorChanged(lastError);
}

void AddressModel::setUnsavedchanges(bool unsavedchanges)
{
    // Signals only when the flag flips: ten edits in a row announce it once.
    if (m_unsavedchanges == unsavedchanges)
        return;
    m_unsavedchanges = unsavedchanges;
    emit unsavedchangesChanged(unsavedchanges);
    qDebug() << "Address::setUnsavedchanges: " << unsavedchanges;
}
