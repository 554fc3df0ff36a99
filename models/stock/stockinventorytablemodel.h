#pragma once
// The stock-check table of the stock-check pages: every catalogue column,
// prices formatted per price group, row colours, and the local merge of the
// two scans into the confirmed set when `localprocessing` is on.

#include "models/stock/stockchecktable.h"

#include <QLocale>

class StockInventoryTableModel : public StockCheckTable
{
    Q_OBJECT
    Q_PROPERTY(bool localprocessing READ localprocessing WRITE setLocalprocessing NOTIFY localprocessingChanged)

public:
    explicit StockInventoryTableModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;

    bool localprocessing() const { return m_localprocessing; }

    // A copy of visible row `row`; empty when out of range.
    Q_INVOKABLE QVariantHash get(int row) const;
    // The row's background colour; "white" when out of range.
    Q_INVOKABLE QString getColour(int row) const;
    Q_INVOKABLE int getProduct_id(int row) const;
    // The product's count in the open scan (stages 2 and 4), else 0.
    Q_INVOKABLE int getQuantity(int product_id) const;
    // Starts a new stock check of a location (or one of its areas) and
    // saves it asynchronously.
    Q_INVOKABLE void createStockCount(int location_id, int area_id = 0);

signals:
    void localprocessingChanged(bool localprocessing);

public slots:
    void setLocalprocessing(bool localprocessing);

protected:
    bool localProcessingOn() const override { return m_localprocessing; }

private:
    bool m_localprocessing = false;
    QHash<int, QVariant> m_pricegroupcurrencies;
    QLocale m_pricelocale;
};
