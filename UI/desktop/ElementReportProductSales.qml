import QtQuick 2.7
import com.merovant.ravel 1.0
import "."

// Sales per day and per product.
ElementReportSection {
    id: reportmodel

    chartmodel: reportsaleschart
    tablemodel: reportsales
    chartprefix: "SalesChartData_"
    tableprefix: "SalesData_"
    totalsprefix: "Sales Total ("

    ReportTableModel {
        id: reportsaleschart
        objectName: "reportsaleschart"
        reporttype: "saleschart"
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }

    ReportTableModel {
        id: reportsales
        objectName: "reportsales"
        reporttype: "sales"
        filter1: reportmodel.filter1 ? reportmodel.filter1 : null
        filter2: reportmodel.filter2 ? reportmodel.filter2 : null
    }
}
