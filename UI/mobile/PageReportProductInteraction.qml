import QtQuick 2.0
import "."

ElementReportMenu {
    tiles: [
        { text: "Product Interaction and Sales Report", page: "PageProductInteractionsAndSalesReport.qml", locations: true },
        { text: "Avg. Interaction Duration", page: "PageAvgInteractionDurationReport.qml" },
        { text: "Sales", page: "PageSalesInteractionReport.qml" }
    ]
}
