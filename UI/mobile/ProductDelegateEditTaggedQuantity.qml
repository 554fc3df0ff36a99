import QtQuick 2.0
import "."

// The same row as ProductDelegateEditQuantity, for tagged quantities.
ProductDelegateEditQuantity {}
