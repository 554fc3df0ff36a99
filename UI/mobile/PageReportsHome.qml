import QtQuick 2.0
import "."

ElementReportMenu {
    tiles: [
        { text: "Interactions", page: "PageReportProductInteraction.qml", locations: true },
        { text: "Category Comparison Report", page: "PageReportCategoryComparison.qml" },
        { text: "Brand Comparison Report", page: "PageReportStockByBrand.qml" },
        { text: "Manufacturer Comparison Report", page: "PageReportManufacturerComparison.qml" },
        { text: "Stock Age Report", page: "PageReportStockAge.qml" },
        { text: "Planogram Performance Report", page: "PageReportPlanogramPerformance.qml" }
    ]
}
