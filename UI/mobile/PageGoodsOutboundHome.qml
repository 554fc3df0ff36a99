import QtQuick 2.7
import "."

// The shipments the current location sends.
ElementShipmentList {
    inbound: false
}
