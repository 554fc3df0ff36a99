import QtQuick 2.2
import "."

Rectangle {
    id: root
    property string title: ""
    property string brand: ""
    property string total1: ""
    property string total2: ""
    // the report's locations
    property string location1: ""
    property string location2: ""
    property int location_id2: 0

    width: typeof approot !== "undefined" ? approot.width : 550
    height: typeof approot !== "undefined" ? approot.height : 977

    Column {
        width: parent.width
        ElementReportField { objectName: "product"; fieldname: "Product Title"; fieldvalue: root.title }
        ElementReportField { objectName: "brand"; fieldname: "Brand"; fieldvalue: root.brand }
        ElementReportField { objectName: "total1"; fieldname: "Interactions Total (" + root.location1 + ")"; fieldvalue: root.total1 }
        ElementReportField { objectName: "total2"; fieldname: "Interactions Total (" + root.location2 + ")"; fieldvalue: root.total2; visible: root.location_id2 !== 0 }
    }
}
