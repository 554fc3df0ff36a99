#pragma once
// Passes the rows of a stock-comparison table by how their count compares
// with the expected count (source roles "missing" and "foundnew").

#include <QSortFilterProxyModel>

class StockProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(bool showless READ showless WRITE setShowless NOTIFY showlessChanged)
    Q_PROPERTY(bool showsame READ showsame WRITE setShowsame NOTIFY showsameChanged)
    Q_PROPERTY(bool showmore READ showmore WRITE setShowmore NOTIFY showmoreChanged)

public:
    explicit StockProxyModel(QObject *parent = nullptr);

    bool showless() const { return m_showless; }
    bool showsame() const { return m_showsame; }
    bool showmore() const { return m_showmore; }

signals:
    void showlessChanged(bool showless);
    void showsameChanged(bool showsame);
    void showmoreChanged(bool showmore);

public slots:
    void setShowless(bool showless);
    void setShowsame(bool showsame);
    void setShowmore(bool showmore);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;

private:
    bool m_showless = true;
    bool m_showsame = true;
    bool m_showmore = true;
};
