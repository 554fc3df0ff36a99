import QtQuick 2.0

// Sample products missing from a stock report.
ListModel {
    ListElement { uuid: "5687657485"; title: "Product B"; qty: 1 }
    ListElement { uuid: "5687657485"; title: "Product F"; qty: 2 }
    ListElement { uuid: "4537657456"; title: "Product G"; qty: 1 }
}
