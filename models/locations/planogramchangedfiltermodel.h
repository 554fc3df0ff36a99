#pragma once
// The rows of a planogram table changed since it was loaded: the expected
// count against "origexpected" with editExpected, else the actual count
// against "origactual".

#include <QSortFilterProxyModel>

class PlanogramChangedFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool editExpected READ editExpected WRITE setEditExpected NOTIFY editExpectedChanged)

public:
    explicit PlanogramChangedFilterModel(QObject *parent = nullptr);

    bool editExpected() const { return m_editExpected; }

signals:
    void editExpectedChanged(bool editExpected);

public slots:
    void setEditExpected(bool editExpected);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;

private:
    bool m_editExpected = false;
};
