import QtQuick 2.0

ListModel {
    ListElement { title: "3102155512545319" }
}
