#pragma once
// Catalogue styles found by the quick search for the text in
// `searchstring`, one row per style (its style id in role `sku`).

#include "framesdata/framesdatalistmodel.h"

class FramesDataQuickSearchModel : public FramesDataListModel
{
    Q_OBJECT
public:
    explicit FramesDataQuickSearchModel(QObject *parent = nullptr);

protected:
    QUrl requestUrl(const QString &text, const QString &ticket) const override;
    QVector<Row> rowsOf(const QJsonValue &envelope, const QString &ticket) const override;
};
