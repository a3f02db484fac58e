#pragma once
// One colour type for the whole engine.
#include "platform/core/color.h"
