import QtQuick 2.0

// The older list of reports; "Inventory Report per Location" has no page of
// its own and opens the pending page like the others.
ListModel {
    ListElement { title: "Goods In Bound"; page: "ReportPending.qml" }
    ListElement { title: "Goods Outbound"; page: "ReportPending.qml" }
    ListElement { title: "Point of Sale"; page: "ReportPending.qml" }
    ListElement { title: "Inventory Report per Location"; page: "ReportPending.qml" }
    ListElement { title: "Inventory Report per Article"; page: "ReportPending.qml" }
    ListElement { title: "Inventory Differences per Location"; page: "ReportPending.qml" }
    ListElement { title: "Inventory Differences per Article"; page: "ReportPending.qml" }
    ListElement { title: "Replenishment Report"; page: "ReportPending.qml" }
    ListElement { title: "Article Surveillance Report"; page: "ReportPending.qml" }
    ListElement { title: "Track & Trace Report"; page: "ReportPending.qml" }
}
