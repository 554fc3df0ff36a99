import QtQuick 2.2

ListModel {
    ListElement { title: "Product B"; qty: 1; uuid: "5687657485" }
    ListElement { title: "Product F"; qty: 2; uuid: "5687657485" }
    ListElement { title: "Product G"; qty: 1; uuid: "4537657456" }
}
