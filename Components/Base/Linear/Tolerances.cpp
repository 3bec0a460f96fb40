/*
 * Defines evalFunction's virtual destructor out of line, in one translation unit.
 */
#include "Base/Linear/Tolerances.h"

namespace omLinear {

evalFunction::~evalFunction() = default;

}  // namespace omLinear
