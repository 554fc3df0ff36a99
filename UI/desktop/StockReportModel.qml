import QtQuick 2.0

// Sample stock reports.
ListModel {
    ListElement { when: "04/08/2014"; store: "London (Oxford St)"; locations: "Featured Display Area, East side of storefront, West side of storefront, Stock room" }
    ListElement { when: "28/07/2014"; store: "London (Oxford St)"; locations: "Featured Display Area, East side of storefront" }
    ListElement { when: "21/07/2014"; store: "London (Oxford St)"; locations: "West side of storefront, Stock room" }
    ListElement { when: "14/07/2014"; store: "London (Oxford St)"; locations: "Featured Display Area" }
    ListElement { when: "07/07/2014"; store: "London (Oxford St)"; locations: "Featured Display Area, East side of storefront, West side of storefront" }
    ListElement { when: "30/06/2014"; store: "London (Oxford St)"; locations: "Stock room" }
    ListElement { when: "23/06/2014"; store: "London (Oxford St)"; locations: "Featured Display Area, Stock room" }
}
