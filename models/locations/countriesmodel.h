#pragma once
// The countries (`countries`, read only) for country pickers: a name
// search, the row of the locale's country and the row of a given code.

#include "app/core/boundlistmodel.h"

class CountriesModel : public BoundListModel
{
    Q_OBJECT

public:
    explicit CountriesModel(QObject *parent = nullptr);

    Q_INVOKABLE int count() const { return rowCount(); }
    Q_INVOKABLE QString getCountryCode(int row) const;
    Q_INVOKABLE int defaultIndex() const;
    Q_INVOKABLE int indexOf(const QString &country_code) const;

public slots:
    void search(const QString &searchstring);
    void reset();
    void refresh();

private:
    void run();

    QString m_statement;
    QString m_pattern; // bound to :search when the statement has it
};
