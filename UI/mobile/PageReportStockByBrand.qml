import QtQuick 2.0
import "."

ElementReportMenu {
    tiles: [
        { text: "Stock Breakdown", page: "PageReportStockBreakDownByBrand.qml", locations: true },
        { text: "Interactions", page: "PageReportStockByBrandInteractions.qml" },
        { text: "Avg. Interaction Duration", page: "PageReportStockByBrandAvgInteraction.qml" },
        { text: "Sales", page: "PageReportStockByBrandAndSales.qml" }
    ]
}
