import QtQuick 2.7
import com.merovant.ravel 1.0
import "."

// Product interactions per day and per product.
ElementReportSection {
    id: reportmodel

    chartmodel: reportproductinteractionschart
    tablemodel: reportproductinteractions
    chartprefix: "InteractionChartData_"
    tableprefix: "InteractionData_"
    totalsprefix: "Interactions Total ("

    ReportTableModel {
        id: reportproductinteractionschart
        objectName: "reportproductinteractionschart"
        reporttype: "productinteractionschart"
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }

    ReportTableModel {
        id: reportproductinteractions
        objectName: "reportproductinteractions"
        reporttype: "productinteractions"
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }
}
