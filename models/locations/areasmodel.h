/*
 * Declares a list that runs one statement per location and hands its rows to BoundListModel. The
 * statement and its search pattern are kept as members, so that refresh() can run them again.
 */
#pragma once
// The live areas of one location with their expected and matched units
// (the handheld area picker's list).

#include "app/core/boundlistmodel.h"

class AreasModel : public BoundListModel
{
    Q_OBJECT
    Q_PROPERTY(int location_id READ location_id WRITE load NOTIFY location_idChanged)
    Q_PROPERTY(bool showunderstock READ showunderstock WRITE setShowunderstock NOTIFY showunderstockChanged)
    Q_PROPERTY(bool showcorrect READ showcorrect WRITE setShowcorrect NOTIFY showcorrectChanged)
    Q_PROPERTY(bool showmismatch READ showmismatch WRITE setShowmismatch NOTIFY showmismatchChanged)
    Q_PROPERTY(bool showoverstock READ showoverstock WRITE setShowoverstock NOTIFY showoverstockChanged)
    Q_PROPERTY(bool groupresults READ groupresults WRITE setGroupresults NOTIFY groupresultsChanged)

public:
    explicit AreasModel(QObject *parent = nullptr);

    int location_id() const { return m_location_id; }
    bool showunderstock() const { return m_showunderstock; }
    bool showcorrect() const { return m_showcorrect; }
    bool showmismatch() const { return m_showmismatch; }
    bool showoverstock() const { return m_showoverstock; }
    bool groupresults() const { return m_groupresults; }

    Q_INVOKABLE int count() const { return rowCount(); }
    // Turns a row of the list into the area's id, as read by the current statement.
    Q_INVOKABLE int getAreaID(int row) const;

signals:
    void location_idChanged();
    void showunderstockChanged(bool showunderstock);
    void showcorrectChanged(bool showcorrect);
    void showmismatchChanged(bool showmismatch);
    void showoverstockChanged(bool showoverstock);
    void groupresultsChanged(bool groupresults);

public slots:
    // Drops the search and lists the whole location again; refresh() keeps the search.
    void reset();
    void refresh();
    // Also the write method of location_id, so a binding on that property runs the query.
    void load(int location_id);
    // Lists the areas whose location_id is 0, not those of every location.
    void load() { load(0); }
    void search(const QString &searchstring);
    void setShowunderstock(bool v);
    void setShowcorrect(bool v);
    void setShowmismatch(bool v);
    void setShowoverstock(bool v);
    void setGroupresults(bool v);

private:
    // The one place that runs the query. m_statement and m_pattern must fit together beforehand: a
    // pattern goes with a statement that contains :search, an empty one with a statement that does
    // not.
    void run();

    int m_location_id = 0;
    bool m_showunderstock = true;
    bool m_showcorrect = true;
    bool m_showmismatch = true;
    bool m_showoverstock = true;
    bool m_groupresults = false;
    QString m_statement;
    QString m_pattern; // bound to :search when not empty
};
