import QtQuick 2.7
import "."

// The shipments the current location receives.
ElementShipmentList {
    inbound: true
}
