/*
 * Builds the two filters, the summary and the report tables, and keeps the dates in step. A date
 * change travels from the first filter through syncRangestart() or syncRangeend() into the
 * generator's own range and, while matchfilterdates is on, further to the second filter. The
 * constructor wires that path before it sets the first dates, so the starting range takes the same
 * route. The generated property setters at the end store a value and announce it.
 */
#include "models/reports/reportgeneratormodel.h"

#include "app/core/ravelclock.h"
#include "app/core/sessionstate.h"

// The range starts one month back and ends today. addMonths() falls back to the last valid day of
// the month, so on 31 March the start is the last day of February.
ReportGeneratorModel::ReportGeneratorModel(QQuickItem *parent)
    : QQuickItem(parent)
    , m_rangestart(RavelClock::today().addMonths(-1))
    , m_rangeend(RavelClock::today())
{
    m_filter1 = new ProductFilterModel(this);
    m_filter2 = new ProductFilterModel(this);
    // The sync slots write through this pointer, so it has to be set before the first filter gets
    // its dates below; until then it is null.
    m_syncedFilter2 = m_filter2;
    connect(m_filter1, &ProductFilterModel::rangestartChanged, this, &ReportGeneratorModel::syncRangestart);
    connect(m_filter1, &ProductFilterModel::rangeendChanged, this, &ReportGeneratorModel::syncRangeend);
    // The generator's own range already holds this date, so syncRangestart() has no change to
    // announce and just hands the date to the second filter.
    m_filter1->setRangestart(m_rangestart);
    m_filter1->setRangeend(m_rangeend);
    m_filter1->setLocation(QStringLiteral("location:%1").arg(SessionState::locationId()));

    m_summary = new ReportSummaryModel(this, m_filter1, m_filter2);

    // A table with a palette gets it before its first computation.
    auto table = [this](const char *type, const char *palette) {
        // An empty palette takes the constructor that receives type and filters at once. Otherwise
        // the filters are handed over last, after type and palette.
        if (!*palette)
            return new ReportTableModel(this, QString::fromLatin1(type), m_filter1, m_filter2);
        auto *t = new ReportTableModel(this);
        t->setReporttype(QString::fromLatin1(type));
        t->setChartpalette(QString::fromLatin1(palette));
        t->setFilter1(m_filter1);
        t->setFilter2(m_filter2);
        return t;
    };
    m_interactions = table("interactions", "");
    m_productinteractions = table("productinteractions", "");
    m_duration = table("duration", "");
    m_sales = table("sales", "");
    m_interactionschart = table("interactionschart", "");
    m_productinteractionschart = table("productinteractionschart", "");
    m_durationchart = table("durationchart", "");
    m_saleschart = table("saleschart", "");
    m_stockagechart = table("stockagechart", "");
    m_categoryoverview = table("categoryoverview", "lightblue");
    m_brandoverview = table("brandoverview", "purple");
    m_manufactureroverview = table("manufactureroverview", "green");
    m_topinteractionproducts = table("topinteractionproducts", "green");
    m_topdurationproducts = table("topdurationproducts", "green");
    m_topsalesproducts = table("topsalesproducts", "");
    m_topprofitproducts = table("topprofitproducts", "");
    m_highconversionproducts = table("highconversionproducts", "");
    m_lowconversionproducts = table("lowconversionproducts", "");
}

// Passing the date on stands outside the comparison on purpose: the second filter must get it even
// when the generator's own value is already equal, as happens during construction.
void ReportGeneratorModel::syncRangestart(QDate rangestart)
{
    if (m_rangestart != rangestart) {
        m_rangestart = rangestart;
        emit rangestartChanged(m_rangestart);
    }
    if (!m_matchfilterdates)
        return;
    m_syncedFilter2->setRangestartSync(m_rangestart);
}

void ReportGeneratorModel::syncRangeend(QDate rangeend)
{
    if (m_rangeend != rangeend) {
        m_rangeend = rangeend;
        emit rangeendChanged(m_rangeend);
    }
    if (!m_matchfilterdates)
        return;
    m_syncedFilter2->setRangeendSync(m_rangeend);
}

// `name` gives the parameter, the member and the signal, `Name` the setter: "filter1, Filter1"
// yields setFilter1(), m_filter1 and filter1Changed(). An equal value returns early, which also
// stops two-way bindings from looping. Pointers are compared by address, and a replaced object is
// not deleted here.
#define GENERATOR_SETTER(Type, name, Name)         \
    void ReportGeneratorModel::set##Name(Type name) \
    {                                               \
        if (m_##name == name)                       \
            return;                                 \
        m_##name = name;                            \
        emit name##Changed(m_##name);               \
    }

GENERATOR_SETTER(QDate, rangestart, Rangestart)
GENERATOR_SETTER(QDate, rangeend, Rangeend)
GENERATOR_SETTER(ProductFilterModel *, filter1, Filter1)
GENERATOR_SETTER(ProductFilterModel *, filter2, Filter2)
GENERATOR_SETTER(ReportSummaryModel *, summary, Summary)
GENERATOR_SETTER(ReportTableModel *, interactions, Interactions)
GENERATOR_SETTER(ReportTableModel *, productinteractions, Productinteractions)
GENERATOR_SETTER(ReportTableModel *, duration, Duration)
GENERATOR_SETTER(ReportTableModel *, sales, Sales)
GENERATOR_SETTER(ReportTableModel *, interactionschart, Interactionschart)
GENERATOR_SETTER(ReportTableModel *, productinteractionschart, Productinteractionschart)
GENERATOR_SETTER(ReportTableModel *, durationchart, Durationchart)
GENERATOR_SETTER(ReportTableModel *, saleschart, Saleschart)
GENERATOR_SETTER(ReportTableModel *, stockagechart, Stockagechart)
GENERATOR_SETTER(ReportTableModel *, categoryoverview, Categoryoverview)
GENERATOR_SETTER(ReportTableModel *, brandoverview, Brandoverview)
GENERATOR_SETTER(ReportTableModel *, manufactureroverview, Manufactureroverview)
GENERATOR_SETTER(ReportTableModel *, topinteractionproducts, Topinteractionproducts)
GENERATOR_SETTER(ReportTableModel *, topdurationproducts, Topdurationproducts)
GENERATOR_SETTER(ReportTableModel *, topsalesproducts, Topsalesproducts)
GENERATOR_SETTER(ReportTableModel *, topprofitproducts, Topprofitproducts)
GENERATOR_SETTER(ReportTableModel *, highconversionproducts, Highconversionproducts)
GENERATOR_SETTER(ReportTableModel *, lowconversionproducts, Lowconversionproducts)
GENERATOR_SETTER(bool, matchfilterdates, Matchfilterdates)
GENERATOR_SETTER(bool, mergechartdaterange, Mergechartdaterange)
