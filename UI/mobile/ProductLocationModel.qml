import QtQuick 2.0

// Sample last-seen places of a product's tags.
ListModel {
    ListElement { store: "London (Oxford St)"; location: "Stock room"; tagid: "3102155512545312"; seen: "02/08/2014" }
    ListElement { store: "London (Oxford St)"; location: "Stock room"; tagid: "3102155512545313"; seen: "02/08/2014" }
    ListElement { store: "London (Oxford St)"; location: "East side of storefront"; tagid: "3102155512545314"; seen: "01/08/2014" }
    ListElement { store: "London (Oxford St)"; location: "East side of storefront"; tagid: "3102155512545315"; seen: "01/08/2014" }
    ListElement { store: "London (Oxford St)"; location: "East side of storefront"; tagid: "3102155512545316"; seen: "01/08/2014" }
    ListElement { store: "London (Oxford St)"; location: "West side of storefront"; tagid: "3102155512545317"; seen: "01/08/2014" }
}
