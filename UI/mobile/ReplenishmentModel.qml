import QtQuick 2.0

ListModel {
    ListElement { title: "Featured Display Area"; qty: 125; expected: 154 }
    ListElement { title: "East side of storefront"; qty: 463; expected: 492 }
    ListElement { title: "West side of storefront"; qty: 324; expected: 340 }
    ListElement { title: "Stock room"; qty: 240; expected: 255 }
}
