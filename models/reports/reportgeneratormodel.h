/*
 * Declares the generator as a Qt Quick item whose parts are properties that QML can read, write
 * and bind to. Getters return the stored members, the setters are slots defined by a macro in the
 * source file, and a setter emits the matching signal when the value differs. Two further slots,
 * syncRangestart() and syncRangeend(), take the dates coming from the first filter. All objects
 * are built in the constructor, so a screen can bind to them straight away.
 */
#pragma once
// The object behind a report generator screen: a filter pair, the summary
// and one report table per report type, all fed by the same two filters.
// The second filter follows the first one's dates while matchfilterdates
// is on.

#include <QDate>
#include <QQuickItem>

#include "models/products/productfiltermodel.h"
#include "models/reports/reportsummarymodel.h"
#include "models/reports/reporttablemodel.h"

// A property here is spread over several places that must agree in spelling: the Q_PROPERTY line,
// the getter, the signal, the setter slot, the member and a GENERATOR_SETTER line in the source
// file. A new table also has to be created in the constructor, or its getter returns null.
class ReportGeneratorModel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QDate rangestart READ rangestart WRITE setRangestart NOTIFY rangestartChanged)
    Q_PROPERTY(QDate rangeend READ rangeend WRITE setRangeend NOTIFY rangeendChanged)
    Q_PROPERTY(ProductFilterModel *filter1 READ filter1 WRITE setFilter1 NOTIFY filter1Changed)
    Q_PROPERTY(ProductFilterModel *filter2 READ filter2 WRITE setFilter2 NOTIFY filter2Changed)
    Q_PROPERTY(ReportSummaryModel *summary READ summary WRITE setSummary NOTIFY summaryChanged)
    Q_PROPERTY(ReportTableModel *interactions READ interactions WRITE setInteractions NOTIFY interactionsChanged)
    Q_PROPERTY(ReportTableModel *productinteractions READ productinteractions WRITE setProductinteractions NOTIFY productinteractionsChanged)
    Q_PROPERTY(ReportTableModel *duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(ReportTableModel *sales READ sales WRITE setSales NOTIFY salesChanged)
    Q_PROPERTY(ReportTableModel *interactionschart READ interactionschart WRITE setInteractionschart NOTIFY interactionschartChanged)
    Q_PROPERTY(ReportTableModel *productinteractionschart READ productinteractionschart WRITE setProductinteractionschart NOTIFY productinteractionschartChanged)
    Q_PROPERTY(ReportTableModel *durationchart READ durationchart WRITE setDurationchart NOTIFY durationchartChanged)
    Q_PROPERTY(ReportTableModel *saleschart READ saleschart WRITE setSaleschart NOTIFY saleschartChanged)
    Q_PROPERTY(ReportTableModel *stockagechart READ stockagechart WRITE setStockagechart NOTIFY stockagechartChanged)
    Q_PROPERTY(ReportTableModel *categoryoverview READ categoryoverview WRITE setCategoryoverview NOTIFY categoryoverviewChanged)
    Q_PROPERTY(ReportTableModel *brandoverview READ brandoverview WRITE setBrandoverview NOTIFY brandoverviewChanged)
    Q_PROPERTY(ReportTableModel *manufactureroverview READ manufactureroverview WRITE setManufactureroverview NOTIFY manufactureroverviewChanged)
    Q_PROPERTY(ReportTableModel *topinteractionproducts READ topinteractionproducts WRITE setTopinteractionproducts NOTIFY topinteractionproductsChanged)
    Q_PROPERTY(ReportTableModel *topdurationproducts READ topdurationproducts WRITE setTopdurationproducts NOTIFY topdurationproductsChanged)
    Q_PROPERTY(ReportTableModel *topsalesproducts READ topsalesproducts WRITE setTopsalesproducts NOTIFY topsalesproductsChanged)
    Q_PROPERTY(ReportTableModel *topprofitproducts READ topprofitproducts WRITE setTopprofitproducts NOTIFY topprofitproductsChanged)
    Q_PROPERTY(ReportTableModel *highconversionproducts READ highconversionproducts WRITE setHighconversionproducts NOTIFY highconversionproductsChanged)
    Q_PROPERTY(ReportTableModel *lowconversionproducts READ lowconversionproducts WRITE setLowconversionproducts NOTIFY lowconversionproductsChanged)
    Q_PROPERTY(bool matchfilterdates READ matchfilterdates WRITE setMatchfilterdates NOTIFY matchfilterdatesChanged)
    Q_PROPERTY(bool mergechartdaterange READ mergechartdaterange WRITE setMergechartdaterange NOTIFY mergechartdaterangeChanged)
public:
    // QML creates items without arguments, which the default parent allows. When the constructor
    // returns, the filters, the summary and the tables exist, so bindings made afterwards do not
    // start from null.
    explicit ReportGeneratorModel(QQuickItem *parent = nullptr);

    // The range as last taken from the first filter or set through setRangestart(). Dates are
    // returned by value, so a caller cannot change the member through the result.
    QDate rangestart() const { return m_rangestart; }
    QDate rangeend() const { return m_rangeend; }
    // Hands out the stored pointer, not a copy: a change made through it acts on the same filter
    // that the summary and the tables were given.
    ProductFilterModel *filter1() const { return m_filter1; }
    ProductFilterModel *filter2() const { return m_filter2; }
    ReportSummaryModel *summary() const { return m_summary; }
    // The constructor gives a table the same type string as its property name, so this one runs
    // the type "interactions" and stockagechart() further down runs "stockagechart".
    ReportTableModel *interactions() const { return m_interactions; }
    ReportTableModel *productinteractions() const { return m_productinteractions; }
    ReportTableModel *duration() const { return m_duration; }
    ReportTableModel *sales() const { return m_sales; }
    ReportTableModel *interactionschart() const { return m_interactionschart; }
    ReportTableModel *productinteractionschart() const { return m_productinteractionschart; }
    ReportTableModel *durationchart() const { return m_durationchart; }
    ReportTableModel *saleschart() const { return m_saleschart; }
    ReportTableModel *stockagechart() const { return m_stockagechart; }
    ReportTableModel *categoryoverview() const { return m_categoryoverview; }
    ReportTableModel *brandoverview() const { return m_brandoverview; }
    ReportTableModel *manufactureroverview() const { return m_manufactureroverview; }
    ReportTableModel *topinteractionproducts() const { return m_topinteractionproducts; }
    ReportTableModel *topdurationproducts() const { return m_topdurationproducts; }
    ReportTableModel *topsalesproducts() const { return m_topsalesproducts; }
    ReportTableModel *topprofitproducts() const { return m_topprofitproducts; }
    ReportTableModel *highconversionproducts() const { return m_highconversionproducts; }
    ReportTableModel *lowconversionproducts() const { return m_lowconversionproducts; }
    // Read by both sync slots at the moment a date arrives, so switching it affects later date
    // changes and not dates already passed on.
    bool matchfilterdates() const { return m_matchfilterdates; }
    bool mergechartdaterange() const { return m_mergechartdaterange; }

signals:
    // Comes from syncRangestart() as well as from setRangestart(), in both cases after the member
    // is written. A handler that calls rangestart() therefore sees the same date as the argument.
    void rangestartChanged(QDate rangestart);
    void rangeendChanged(QDate rangeend);
    // The constructor assigns its objects directly without emitting, so this signal and those of
    // the summary and the tables report later replacements, not the first object.
    void filter1Changed(ProductFilterModel *filter1);
    void filter2Changed(ProductFilterModel *filter2);
    void summaryChanged(ReportSummaryModel *summary);
    void interactionsChanged(ReportTableModel *interactions);
    void productinteractionsChanged(ReportTableModel *productinteractions);
    void durationChanged(ReportTableModel *duration);
    void salesChanged(ReportTableModel *sales);
    void interactionschartChanged(ReportTableModel *interactionschart);
    void productinteractionschartChanged(ReportTableModel *productinteractionschart);
    void durationchartChanged(ReportTableModel *durationchart);
    void saleschartChanged(ReportTableModel *saleschart);
    void stockagechartChanged(ReportTableModel *stockagechart);
    void categoryoverviewChanged(ReportTableModel *categoryoverview);
    void brandoverviewChanged(ReportTableModel *brandoverview);
    void manufactureroverviewChanged(ReportTableModel *manufactureroverview);
    void topinteractionproductsChanged(ReportTableModel *topinteractionproducts);
    void topdurationproductsChanged(ReportTableModel *topdurationproducts);
    void topsalesproductsChanged(ReportTableModel *topsalesproducts);
    void topprofitproductsChanged(ReportTableModel *topprofitproducts);
    void highconversionproductsChanged(ReportTableModel *highconversionproducts);
    void lowconversionproductsChanged(ReportTableModel *lowconversionproducts);
    // Carries the new state of the switch. No date moves with it; the next date change of the
    // first filter is what makes the difference visible.
    void matchfilterdatesChanged(bool matchfilterdates);
    void mergechartdaterangeChanged(bool mergechartdaterange);

public slots:
    // Connected to the first filter's rangestartChanged. Unlike setRangestart(), it can also pass
    // the date to the second filter, so the two are not interchangeable.
    void syncRangestart(QDate rangestart);
    void syncRangeend(QDate rangeend);
    // Changes the generator's own start date and emits. It writes to neither filter, since dates
    // flow from the first filter to the generator and not back.
    void setRangestart(QDate rangestart);
    void setRangeend(QDate rangeend);
    // Swaps the pointer that filter1() returns. The connections made in the constructor belong to
    // the filter object created there and are not moved by this call.
    void setFilter1(ProductFilterModel *filter1);
    void setFilter2(ProductFilterModel *filter2);
    void setSummary(ReportSummaryModel *summary);
    // The table setters store the pointer as it is, null included, and hand no type, palette or
    // filter to the new table. The caller prepares it first.
    void setInteractions(ReportTableModel *interactions);
    void setProductinteractions(ReportTableModel *productinteractions);
    void setDuration(ReportTableModel *duration);
    void setSales(ReportTableModel *sales);
    void setInteractionschart(ReportTableModel *interactionschart);
    void setProductinteractionschart(ReportTableModel *productinteractionschart);
    void setDurationchart(ReportTableModel *durationchart);
    void setSaleschart(ReportTableModel *saleschart);
    void setStockagechart(ReportTableModel *stockagechart);
    void setCategoryoverview(ReportTableModel *categoryoverview);
    void setBrandoverview(ReportTableModel *brandoverview);
    void setManufactureroverview(ReportTableModel *manufactureroverview);
    void setTopinteractionproducts(ReportTableModel *topinteractionproducts);
    void setTopdurationproducts(ReportTableModel *topdurationproducts);
    void setTopsalesproducts(ReportTableModel *topsalesproducts);
    void setTopprofitproducts(ReportTableModel *topprofitproducts);
    void setHighconversionproducts(ReportTableModel *highconversionproducts);
    void setLowconversionproducts(ReportTableModel *lowconversionproducts);
    void setMatchfilterdates(bool matchfilterdates);
    void setMergechartdaterange(bool mergechartdaterange);

private:
    // Both dates are set in the constructor's initialiser list, before any filter exists, because
    // the first filter is then given its range from them.
    QDate m_rangestart;
    QDate m_rangeend;
    ProductFilterModel *m_filter1 = nullptr;
    ProductFilterModel *m_filter2 = nullptr;
    // The filter that receives the synced dates. The constructor sets it to the second filter it
    // creates, and setFilter2() leaves it as it is.
    ProductFilterModel *m_syncedFilter2 = nullptr;
    ReportSummaryModel *m_summary = nullptr;
    // The null defaults of the table pointers matter only while the constructor runs; each is
    // assigned there.
    ReportTableModel *m_interactions = nullptr;
    ReportTableModel *m_productinteractions = nullptr;
    ReportTableModel *m_duration = nullptr;
    ReportTableModel *m_sales = nullptr;
    ReportTableModel *m_interactionschart = nullptr;
    ReportTableModel *m_productinteractionschart = nullptr;
    ReportTableModel *m_durationchart = nullptr;
    ReportTableModel *m_saleschart = nullptr;
    ReportTableModel *m_stockagechart = nullptr;
    ReportTableModel *m_categoryoverview = nullptr;
    ReportTableModel *m_brandoverview = nullptr;
    ReportTableModel *m_manufactureroverview = nullptr;
    ReportTableModel *m_topinteractionproducts = nullptr;
    ReportTableModel *m_topdurationproducts = nullptr;
    ReportTableModel *m_topsalesproducts = nullptr;
    ReportTableModel *m_topprofitproducts = nullptr;
    ReportTableModel *m_highconversionproducts = nullptr;
    ReportTableModel *m_lowconversionproducts = nullptr;
    // Has to start as true for the constructor's first dates to reach the second filter, since the
    // sync slots return before that step when it is false.
    bool m_matchfilterdates = true;
    bool m_mergechartdaterange = true;
};
