import QtQuick 2.7
import "."

// The answer form as the received requests open it: on the request itself
// (stocktransferrequest_id), so that the answer is recorded on it.
FormStockTransferRequest {
}
