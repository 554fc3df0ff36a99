/*
 * Declares a Qt table model whose contents hang on one location id and a set of show and group
 * switches, each exposed as a property with a change signal. Views read cells through rowCount(),
 * columnCount(), data() and the role names, while callers can take a whole row with get(). Loading
 * is driven by slots, and the two inline ones both end in load(int). Neither setData() nor flags()
 * is overridden, so the standard Qt interface cannot edit the cells.
 */
#pragma once
// The planogram areas of a location with their stock figures and state
// ("Understocked", "Correctly Stocked", "Overstocked", "Mismatched",
// "Untracked"), filtered and grouped in memory.

#include <QAbstractTableModel>
#include <QList>
#include <QVariantMap>

class AreasTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE setLocation_id NOTIFY location_idChanged)
    Q_PROPERTY(bool showunderstock READ showunderstock WRITE setShowunderstock NOTIFY showunderstockChanged)
    Q_PROPERTY(bool showcorrect READ showcorrect WRITE setShowcorrect NOTIFY showcorrectChanged)
    Q_PROPERTY(bool showmismatch READ showmismatch WRITE setShowmismatch NOTIFY showmismatchChanged)
    Q_PROPERTY(bool showoverstock READ showoverstock WRITE setShowoverstock NOTIFY showoverstockChanged)
    Q_PROPERTY(bool groupresults READ groupresults WRITE setGroupresults NOTIFY groupresultsChanged)
    Q_PROPERTY(bool showplanograms READ showplanograms WRITE setShowplanograms NOTIFY showplanogramsChanged)
    Q_PROPERTY(bool showsublocations READ showsublocations WRITE setShowsublocations NOTIFY showsublocationsChanged)

public:
    explicit AreasTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return m_roles; }

    int location_id() const { return m_location_id; }
    bool showunderstock() const { return m_showunderstock; }
    bool showcorrect() const { return m_showcorrect; }
    bool showmismatch() const { return m_showmismatch; }
    bool showoverstock() const { return m_showoverstock; }
    bool groupresults() const { return m_groupresults; }
    bool showplanograms() const { return m_showplanograms; }
    bool showsublocations() const { return m_showsublocations; }

    // The state of an area from its figures.
    static QString comparison(bool sublocation, int actualexpected, int expectedquantity, int newitems);

    // The row shown at that position; an empty map outside the rows.
    Q_INVOKABLE QVariantMap get(int index) const;
    Q_INVOKABLE QString getColour(int row) const;

signals:
    void location_idChanged(int location_id);
    void showunderstockChanged(bool showunderstock);
    void showcorrectChanged(bool showcorrect);
    void showmismatchChanged(bool showmismatch);
    void showoverstockChanged(bool showoverstock);
    void groupresultsChanged(bool groupresults);
    void showplanogramsChanged(bool showplanograms);
    void showsublocationsChanged(bool showsublocations);

public slots:
    void load(int location_id);
    // Without an id this asks for location 0, whereas reload() keeps the held one: with
    // m_location_id at 7, load() calls load(0) and reload() calls load(7).
    void load() { load(0); }
    void reload() { load(m_location_id); }
    void refresh();
    void search(const QString &searchstring);
    void setLocation_id(int location_id);
    // The switch setters are slots as well as property writers, so a bool signal such as a check
    // box's toggled(bool) can be connected to them directly.
    void setShowunderstock(bool v);
    void setShowcorrect(bool v);
    void setShowmismatch(bool v);
    void setShowoverstock(bool v);
    void setGroupresults(bool v);
    void setShowplanograms(bool v);
    void setShowsublocations(bool v);

private:
    void read(int location_id, const QString &searchstring);

    // Handed out unchanged by roleNames(). QML views read the names when the model is attached, so
    // they have to be filled in before that.
    QHash<int, QByteArray> m_roles;
    QList<QVariantMap> m_rows;
    QList<int> m_visible;
    QByteArray m_sortKey = "title";
    // Starting at 0 makes a reload() before any load the same call as load().
    int m_location_id = 0;
    bool m_showunderstock = true;
    bool m_showcorrect = true;
    bool m_showmismatch = true;
    bool m_showoverstock = true;
    bool m_groupresults = false;
    bool m_showplanograms = true;
    bool m_showsublocations = true;
};
