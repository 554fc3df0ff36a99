/*
 * Lists countries by keeping one statement and one pattern, which reset() and search() replace and
 * run() executes. The constructor calls reset(), so the full list is there from the start, and
 * refresh() repeats whichever of the two ran last.
 */
#include "countriesmodel.h"

#include "addressmodel.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

CountriesModel::CountriesModel(QObject *parent)
    : BoundListModel(parent)
{
    reset();
}

void CountriesModel::reset()
{
    qDebug() << "CountriesModel::reset start";
    m_statement = QStringLiteral("SELECT * FROM countries ORDER BY country");
    m_pattern.clear();
    qDebug().noquote() << m_statement;
    run();
    qDebug() << "CountriesModel::reset end";
}

void CountriesModel::search(const QString &searchstring)
{
    if (searchstring.isEmpty()) {
        reset();
        return;
    }
    m_statement = QStringLiteral("SELECT * FROM countries WHERE country LIKE :search ORDER BY country");
    m_pattern = QLatin1Char('%') + searchstring + QLatin1Char('%');
    run();
    qDebug() << "Query updating";
    qDebug().noquote() << m_statement;
}

void CountriesModel::refresh()
{
    qDebug() << "CountriesModel::refresh start";
    qDebug().noquote() << m_statement;
    run();
    qDebug() << "CountriesModel::refresh end";
}

void CountriesModel::run()
{
    QVariantMap values;
    // A search leaves at least the two % signs in the pattern, so an empty one means the reset()
    // statement, which has no :search to bind.
    if (!m_pattern.isEmpty())
        values.insert(QStringLiteral(":search"), m_pattern);
    runBound(m_statement, values, "CountriesModel");
}

QString CountriesModel::getCountryCode(int row) const
{
    return cell(row, "country_code").toString();
}

// Compares with column 0 of SELECT *, so it depends on the table's column order. Gives -1 when no
// row matches.
int CountriesModel::indexOf(const QString &country_code) const
{
    int found = -1;
    for (int row = 0; row < rowCount(); ++row) {
        const QString code = SqlListModel::data(index(row, 0)).toString();
        qDebug() << country_code << " => " << code;
        if (code == country_code)
            found = row;
    }
    return found;
}

int CountriesModel::defaultIndex() const
{
    return indexOf(AddressModel::localeCountryCode());
}
