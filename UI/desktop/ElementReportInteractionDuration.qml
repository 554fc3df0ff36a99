import QtQuick 2.7
import com.merovant.ravel 1.0
import "."

// Average interaction duration per day and per product.
ElementReportSection {
    id: reportmodel

    chartmodel: reportdurationchart
    tablemodel: reportduration
    chartprefix: "InteractionChartDuration_"
    tableprefix: "InteractionDuration_"
    totalsprefix: "Duration ("

    ReportTableModel {
        id: reportdurationchart
        objectName: "reportdurationchart"
        reporttype: "durationchart"
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }

    ReportTableModel {
        id: reportduration
        objectName: "reportduration"
        reporttype: "duration"
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }
}
