// join_path and the platform's separator now live with the other path helpers.
#pragma once

#include "platform/local_path.h"
