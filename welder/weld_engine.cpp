#include "welder/weld_engine.h"
