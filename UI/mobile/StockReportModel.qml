import QtQuick 2.2

ListModel {
    ListElement { when: "04/08/2014"; store: "London (Oxford St)"; locations: "Featured Display Area" }
    ListElement { when: "03/08/2014"; store: "London (Oxford St)"; locations: "East side of storefront, West side of storefront" }
    ListElement { when: "02/08/2014"; store: "London (Oxford St)"; locations: "Stock room" }
    ListElement { when: "27/07/2014"; store: "London (Oxford St)"; locations: "Featured Display Area, East side of storefront, West side of storefront, Stock room" }
    ListElement { when: "23/07/2014"; store: "London (Oxford St)"; locations: "Featured Display Area, East side of storefront, West side of storefront" }
    ListElement { when: "15/07/2014"; store: "London (Oxford St)"; locations: "Stock room" }
    ListElement { when: "04/06/2014"; store: "London (Oxford St)"; locations: "Featured Display Area, East side of storefront, West side of storefront, Stock room" }
}
