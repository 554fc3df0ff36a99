/*
 * Declares a QObject that exposes alert numbers as Qt properties, so bound views refresh through
 * the change signals. A caller runs update() to refresh the figures that come from the database,
 * while the remaining ones wait for a setter call. The object has no timer or database trigger of
 * its own, so values stay as they are between calls.
 */
#pragma once
// Counts of pending work at the current location, shown as badges.

#include <QObject>

// The setters are public slots as well as property writers, so a value can also be set from a
// connected signal or from QML.
class AlertManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int alertsgeneral READ alertsgeneral WRITE setAlertsgeneral NOTIFY alertsgeneralChanged)
    Q_PROPERTY(int alertsproducts READ alertsproducts WRITE setAlertsproducts NOTIFY alertsproductsChanged)
    Q_PROPERTY(int alertsgoodsin READ alertsgoodsin WRITE setAlertsgoodsin NOTIFY alertsgoodsinChanged)
    Q_PROPERTY(int alertsgoodsout READ alertsgoodsout WRITE setAlertsgoodsout NOTIFY alertsgoodsoutChanged)
    Q_PROPERTY(int alertslocations READ alertslocations WRITE setAlertslocations NOTIFY alertslocationsChanged)
    Q_PROPERTY(int alertsplanograms READ alertsplanograms WRITE setAlertsplanograms NOTIFY alertsplanogramsChanged)
    Q_PROPERTY(int alertsstockchecks READ alertsstockchecks WRITE setAlertsstockchecks NOTIFY alertsstockchecksChanged)
    Q_PROPERTY(int alertssales READ alertssales WRITE setAlertssales NOTIFY alertssalesChanged)
    Q_PROPERTY(int alertsstocktransfers READ alertsstocktransfers WRITE setAlertsstocktransfers NOTIFY alertsstocktransfersChanged)
    Q_PROPERTY(int stockcheckdays READ stockcheckdays WRITE setStockcheckdays NOTIFY stockcheckdaysChanged)
    Q_PROPERTY(int stockchecklimit READ stockchecklimit WRITE setStockchecklimit NOTIFY stockchecklimitChanged)

public:
    explicit AlertManager(QObject *parent = nullptr);

    int alertsgeneral() const { return m_alertsgeneral; }
    int alertsproducts() const { return m_alertsproducts; }
    int alertsgoodsin() const { return m_alertsgoodsin; }
    int alertsgoodsout() const { return m_alertsgoodsout; }
    int alertslocations() const { return m_alertslocations; }
    int alertsplanograms() const { return m_alertsplanograms; }
    // A flag rather than a count: update() sets it to 1 when a check is due and to 0 otherwise.
    int alertsstockchecks() const { return m_alertsstockchecks; }
    int alertssales() const { return m_alertssales; }
    int alertsstocktransfers() const { return m_alertsstocktransfers; }
    // Whole days since the newest counted stock check, or -1 when update() found none.
    int stockcheckdays() const { return m_stockcheckdays; }
    int stockchecklimit() const { return m_stockchecklimit; }

public slots:
    // Recomputes the counts for the current location.
    void update();

    void setAlertsgeneral(int value);
    void setAlertsproducts(int value);
    void setAlertsgoodsin(int value);
    void setAlertsgoodsout(int value);
    void setAlertslocations(int value);
    void setAlertsplanograms(int value);
    void setAlertsstockchecks(int value);
    void setAlertssales(int value);
    void setAlertsstocktransfers(int value);
    void setStockcheckdays(int value);
    void setStockchecklimit(int value);

signals:
    // These signals carry the new value and are emitted after the field is stored, so a slot that
    // calls the getter sees the same number.
    void alertsgeneralChanged(int alertsgeneral);
    void alertsproductsChanged(int alertsproducts);
    void alertsgoodsinChanged(int alertsgoodsin);
    void alertsgoodsoutChanged(int alertsgoodsout);
    void alertslocationsChanged(int alertslocations);
    void alertsplanogramsChanged(int alertsplanograms);
    void alertsstockchecksChanged(int alertsstockchecks);
    void alertssalesChanged(int alertssales);
    void alertsstocktransfersChanged(int alertsstocktransfers);
    void stockcheckdaysChanged(int stockcheckdays);
    void stockchecklimitChanged(int stockchecklimit);

private:
    int m_alertsgeneral = 0;
    int m_alertsproducts = 0;
    int m_alertsgoodsin = 0;
    int m_alertsgoodsout = 0;
    int m_alertslocations = 0;
    int m_alertsplanograms = 0;
    int m_alertsstockchecks = 0;
    int m_alertssales = 0;
    int m_alertsstocktransfers = 0;
    // Starts at 0, which reads as checked today, until the first update() puts the real age or -1
    // here.
    int m_stockcheckdays = 0;
    // Largest age in days that raises no alert; the comparison is strictly greater than.
    int m_stockchecklimit = 28;
};
