#pragma once
// The warehouse-mode count: the stock-check table with a narrower set of
// columns and its own stock-set labels; an area count merges its two scans
// into the confirmed set itself at the end of the verification scan.

#include "models/stock/stockchecktable.h"

class WarehouseModeModel : public StockCheckTable
{
    Q_OBJECT

public:
    explicit WarehouseModeModel(QObject *parent = nullptr);
};
