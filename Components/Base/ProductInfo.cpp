#include "Base/ProductInfo.h"
// The product settings are compile-time constants; this unit gives the library an object file.
