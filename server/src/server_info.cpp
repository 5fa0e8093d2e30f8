#include "server_info.hpp"
