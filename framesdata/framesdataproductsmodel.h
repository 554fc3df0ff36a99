#pragma once
// The configurations of one catalogue style (the style id in
// `searchstring`), one row per configuration with its UPC, colours and
// price.

#include "framesdata/framesdatalistmodel.h"

class FramesDataProductsModel : public FramesDataListModel
{
    Q_OBJECT
public:
    explicit FramesDataProductsModel(QObject *parent = nullptr);

    // The row's price as a number; 0 when it is not one or the row is
    // outside the list.
    Q_INVOKABLE double getPrice(int row);

protected:
    QUrl requestUrl(const QString &text, const QString &ticket) const override;
    QVector<Row> rowsOf(const QJsonValue &envelope, const QString &ticket) const override;
};
