import QtQuick 2.2
import "."

// A brand's sales at the two locations of the sales by brand report (QML
// property names start in lower case).
Rectangle {
    id: root
    property string title: ""
    property string total_Sale_Location1: ""
    property string total_Sale_Location2: ""
    property string location1: ""
    property string location2: ""

    width: typeof approot !== "undefined" ? approot.width : 550
    height: typeof approot !== "undefined" ? approot.height : 977

    Column {
        width: parent.width
        ElementReportField { objectName: "brand"; fieldname: "Brand"; fieldvalue: root.title }
        ElementReportField { objectName: "total1"; fieldname: "Total Sale (" + root.location1 + ")"; fieldvalue: root.total_Sale_Location1 }
        ElementReportField { objectName: "total2"; fieldname: "Total Sale (" + root.location2 + ")"; fieldvalue: root.total_Sale_Location2; visible: root.location2 !== "" }
    }
}
