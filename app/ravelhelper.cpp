#include "ravelhelper.h"

// The functions of RavelHelper are defined, group by group, in the source
// files named in the header.
