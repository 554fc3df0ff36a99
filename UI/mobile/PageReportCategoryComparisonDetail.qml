import QtQuick 2.2
import "."

Rectangle {
    id: root
    property string brand: ""
    property string created: ""

    width: typeof approot !== "undefined" ? approot.width : 550
    height: typeof approot !== "undefined" ? approot.height : 977

    // The comparison rows hold no tagging dates or ages, so those rows stay
    // empty.
    Column {
        width: parent.width
        ElementReportField { objectName: "brand"; fieldname: "Brand"; fieldvalue: root.brand }
        ElementReportField { objectName: "created"; fieldname: "Created"; fieldvalue: root.created }
        ElementReportField { fieldname: "Newest Tagged" }
        ElementReportField { fieldname: "Newest Age" }
        ElementReportField { fieldname: "Oldest Tagged" }
        ElementReportField { fieldname: "Oldest Age" }
    }
}
