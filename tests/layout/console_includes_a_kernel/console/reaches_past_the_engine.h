// A console header that includes the engine's face alone, which is allowed, but the face
// includes a kernel: the layout check must refuse the kernel the console reaches through it.
#pragma once

#include "simulation/engine/hit_engine.h"
