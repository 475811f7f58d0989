#include "splitter/split_engine.h"
