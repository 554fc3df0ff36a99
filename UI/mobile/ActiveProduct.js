.pragma library
// The product last chosen on a legacy product list, shared by the pages
// that open each other by file name alone.

var product_id = 0
