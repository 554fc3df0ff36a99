import QtQuick 2.2

// Stands in for the product details page: keeps what it was opened with.
Item {
    property int product_id: 0
}
