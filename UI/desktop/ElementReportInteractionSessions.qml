import QtQuick 2.7
import com.merovant.ravel 1.0
import "."

// Interaction sessions per day, interactions per product.
ElementReportSection {
    id: reportmodel

    chartmodel: reportinteractionschart
    tablemodel: reportinteractions
    chartprefix: "InteractionChartData_"
    tableprefix: "InteractionData_"
    totalsprefix: "Interactions Total ("

    ReportTableModel {
        id: reportinteractionschart
        objectName: "reportinteractionschart"
        reporttype: "interactionschart"
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }

    ReportTableModel {
        id: reportinteractions
        objectName: "reportinteractions"
        reporttype: "interactions"
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }
}
