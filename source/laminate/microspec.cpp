// The state of the micromechanics specification, kept for the whole run.
#include "laminate/laminate.h"

MicromechanicsSpecState MicSpecState{};
