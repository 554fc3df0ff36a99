import QtQuick 2.2
import "."

ElementNotInThisBuild {
    property int product_id: 0
    pagetitle: "Product Details"
}
