// A console header that includes a kernel directly: the layout check must refuse it.
#pragma once

#include "simulation/kernels/counting_kernel.h"
