import QtQuick 2.2
import "."

Rectangle {
    id: root
    property string brand: ""
    property string created: ""
    property string newesttagged: ""
    property string newestage: ""
    property string oldesttagged: ""
    property string oldestage: ""

    width: typeof approot !== "undefined" ? approot.width : 550
    height: typeof approot !== "undefined" ? approot.height : 977

    Column {
        width: parent.width
        ElementReportField { objectName: "brand"; fieldname: "Brand"; fieldvalue: root.brand }
        ElementReportField { objectName: "created"; fieldname: "Created"; fieldvalue: root.created }
        ElementReportField { objectName: "newesttagged"; fieldname: "Newest Tagged"; fieldvalue: root.newesttagged }
        ElementReportField { objectName: "newestage"; fieldname: "Newest Age"; fieldvalue: root.newestage }
        ElementReportField { objectName: "oldesttagged"; fieldname: "Oldest Tagged"; fieldvalue: root.oldesttagged }
        ElementReportField { objectName: "oldestage"; fieldname: "Oldest Age"; fieldvalue: root.oldestage }
    }
}
