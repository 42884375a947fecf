// An engine face that includes a kernel: allowed to the engine, not to the console it serves.
#pragma once

#include "simulation/kernels/counting_kernel.h"
